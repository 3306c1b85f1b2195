// The main queue on Qt's event loop: deferred and delayed work, repeating timers, the two clocks
// and background jobs whose completion is handed back to the main thread.
#pragma once

#include <QThreadPool>
#include <memory>

#include "platform/MainQueue.h"

class QObject;

namespace nestora {

class QtMainQueue : public MainQueue {
  public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void async(std::function<void()> fn) override;
    std::shared_ptr<WorkItem> after(double seconds, std::function<void()> fn) override;
    std::shared_ptr<RepeatingTimer> repeating(double seconds, std::function<void()> fn) override;
    double mediaTime() override;
    double now() override;
    void background(std::function<void()> work, std::function<void()> thenOnMain) override;

    // Delays in whole milliseconds as Qt's timers take them: negative and NaN become 0, and
    // anything beyond the timer's range is held at its maximum instead of wrapping.
    static int toMilliseconds(double seconds);

  private:
    // Every timer and posted call is tied to this object, so destroying the queue drops all work
    // that has not run yet instead of running it against a dead owner.
    std::unique_ptr<QObject> context_;
    QThreadPool pool_;
};

}  // namespace nestora
