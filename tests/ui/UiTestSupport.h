// Small helpers shared by the UI tests: waiting on the event loop under a deadline.
#pragma once

#include <QTest>
#include <functional>

namespace nestora::uitest {

// Runs the event loop until done() holds or the deadline passes; answers done().
inline bool waitUntil(const std::function<bool()>& done, int deadlineMs = 3000) {
    return QTest::qWaitFor(done, deadlineMs);
}

// Lets already-posted work run (queued calls, deferred deletes) without waiting for timers.
inline void drainPosted() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace nestora::uitest
