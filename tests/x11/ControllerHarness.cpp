// The controller on the real X11 backend with its real Qt window, wired as the program wires them,
// for the X11 tests and benchmarks.
#include "ControllerHarness.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMargins>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "windowcontrol/Geometry.h"

namespace nestora::x11test {

ControllerHarness::ControllerHarness(ControllerHarnessOptions options)
    : options_(std::move(options)) {}

ControllerHarness::~ControllerHarness() {
    // The controller goes first because it uses the platform and debug log that close() destroys;
    // host belonged to the window moved into it.
    controller.reset();
    host = nullptr;
    close();
}

bool ControllerHarness::connect(const char* display, Alerts& alerts, std::string* error) {
    // On failure connect() leaves error as X11Desktop::connect filled it, and nothing else is
    // built.
    desktop = x11::X11Desktop::connect(display, queue, error);
    if (!desktop)
        return false;
    desktop->setUnexpectedErrorHandler([this](const std::string& what) {
        // failed_ stays set, so failed() still reports it after the message is gone.
        failed_ = true;
        report("unexpected X error: " + what);
    });
    if (options_.drainFromEventLoop) {
        // The program's own wiring: read when readable, drain before the loop sleeps.
        notifier_ =
            std::make_unique<QSocketNotifier>(desktop->fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
        // The connection is kept so close() can cut it; both lambdas capture this and must not
        // fire after close().
        aboutToBlock_ =
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, [this] { drain(); });
    }
    alerts_ = &alerts;
    // alerts_ must be set first because platformWith() dereferences it.
    platform = std::make_unique<Platform>(platformWith(queue));
    debugLog = std::make_unique<DebugLog>(defaults, systemLog);
    return true;
}

// Needs a successful connect(), since it dereferences desktop and alerts_.
Platform ControllerHarness::platformWith(MainQueue& mainQueue) {
    return Platform{mainQueue,
                    desktop->accessibility(),
                    desktop->windowServer(),
                    desktop->workspace(),
                    desktop->screens(),
                    *alerts_,
                    defaults,
                    systemLog,
                    desktop->permissions(),
                    desktop->screenCapture(),
                    desktop->syntheticInput(),
                    bundle};
}

bool ControllerHarness::showController() {
    QtZezazizerWindowHooks hooks;
    hooks.frameOfWindow = [this](std::uint32_t id) { return desktop->frameOfWindow(id); };
    hooks.orderWindowBelow = [this](std::uint32_t window, std::uint32_t above) {
        desktop->orderBelow(window, above);
    };
    if (options_.decorationHooks) {
        hooks.frameExtentsOfWindow = [this](std::uint32_t id) -> std::optional<QMargins> {
            if (auto e = desktop->frameExtentsOfWindow(id))
                return QMargins(e->left, e->top, e->right, e->bottom);
            return std::nullopt;
        };
        hooks.setBorderOnly = [this](std::uint32_t id, bool borderOnly) {
            desktop->setBorderOnly(id, borderOnly);
        };
    }
    auto window = std::make_unique<QtZezazizerWindow>(std::move(hooks));
    // host is a plain pointer into the window the controller now owns; it is valid only while the
    // controller lives.
    host = window.get();
    controller = ZezazizerWindowController::create(*platform, *debugLog, std::move(window));
    controller->showWindow();
    // Uses the default deadline from options_.seconds.
    return waitFor([&] { return host->isKey() && (!options_.frameMustAgree || ourFrameAgrees()); });
}

void ControllerHarness::close() {
    // The event-loop drains are cut first, so no drain() reaches a desktop that is being
    // destroyed; the platform and debug log are dropped before the desktop they use. Repeating
    // close() does nothing more.
    QObject::disconnect(aboutToBlock_);
    notifier_.reset();
    debugLog.reset();
    platform.reset();
    desktop.reset();
}

void ControllerHarness::drain() {
    // After a loss this is a no-op, so the loss is reported only once; a false result from
    // processPendingEvents() marks the connection as lost.
    if (desktop && !connectionLost && !desktop->processPendingEvents()) {
        connectionLost = true;
        report("X11 connection lost");
    }
}

bool ControllerHarness::waitFor(const std::function<bool()>& pred) {
    return waitFor(pred, options_.seconds);
}

bool ControllerHarness::waitFor(const std::function<bool()>& pred, double seconds) {
    // Seconds are truncated to milliseconds: 1.5 gives 1500.
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    QTimer wake;  // the loop wakes to look again even when nothing arrives
    // Without this timer, WaitForMoreEvents could sleep indefinitely; the 5 ms wake checks pred
    // and the deadline again.
    wake.start(5);
    for (;;) {
        // Draining before pred lets pred see the server's latest state, even when
        // drainFromEventLoop is off.
        drain();
        if (pred())
            return true;
        // pred is tested before the deadline, so a condition that holds at the last moment still
        // counts as success.
        if (deadline.hasExpired() || connectionLost)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool ControllerHarness::ourFrameAgrees() {
    // A window number of 0 means there is no native window yet.
    if (ours() == 0)
        return false;
    auto f = desktop->frameOfWindow(ours());
    const QRect g = host->widget()->frameGeometry();
    // The frames must be exactly equal, with Qt's integer frame geometry converted to doubles.
    return f && *f == Rect{static_cast<double>(g.x()), static_cast<double>(g.y()),
                           static_cast<double>(g.width()), static_cast<double>(g.height())};
}

void ControllerHarness::report(const std::string& message) {
    if (options_.report)
        options_.report(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

int runWithQtOnXServer(int& argc, char** argv, const char* purpose,
                       const std::function<int(const std::string& display)>& body) {
    XServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "X server for %s: %s\n", purpose, error.c_str());
        // stop() is also called on the failure path, so a partly started server is shut down.
        server.stop();
        return 1;
    }
    // This must be set before QApplication is built so that Qt picks the xcb platform.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int status = 0;
    {
        // The inner scope destroys the application before the server stops.
        QApplication app(argc, argv);
        // Closing the last window then does not ask the application to quit while the tests are
        // still running.
        QApplication::setQuitOnLastWindowClosed(false);
        status = body(server.display());
    }
    server.stop();
    return status;
}

}  // namespace nestora::x11test
