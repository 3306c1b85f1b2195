// Composition root. This is the one place that names concrete backends.
#include "app/NestoraApplication.h"

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/AppDelegate.h"
#include "diagnostics/DebugLog.h"
#include "picker/qt/QtPickerPresenter.h"
#include "platform/qt/IniDefaultsStore.h"
#include "platform/qt/QtAlerts.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/StderrSystemLog.h"
#include "platform/x11/X11Desktop.h"
#include "views/QtZezazizerWindow.h"

namespace nestora {

namespace {

// Signals arrive on a pipe so the quit runs on the main thread, through the normal termination
// path, and never inside the handler.
int signalPipe[2] = {-1, -1};  // written only by the handler below; set up once before the loop

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

bool installSignalPipe() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    return true;
}

}  // namespace

int runNestora(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Nestora");
    // Closing the window quits through the delegate, which hands every window back first.
    QApplication::setQuitOnLastWindowClosed(false);

    StderrSystemLog systemLog;
    QtMainQueue queue;
    std::string error;
    auto x11 = x11::X11Desktop::connect(nullptr, queue, &error);
    if (!x11) {
        std::fprintf(stderr, "nestora: cannot reach an X11 display: %s\n", error.c_str());
        return 1;
    }

    UserDefaults defaults(std::make_shared<IniDefaultsStore>(), UserDefaults::parseArguments(args));
    const BundleInfo bundle = BundleInfo::fromBuild();
    QtAlerts alerts;
    Platform platform{queue,
                      x11->accessibility(),
                      x11->windowServer(),
                      x11->workspace(),
                      x11->screens(),
                      alerts,
                      defaults,
                      systemLog,
                      x11->permissions(),
                      x11->screenCapture(),
                      x11->syntheticInput(),
                      bundle};
    DebugLog log(defaults, systemLog);

    // X events are read when the connection is readable and drained before the loop sleeps, so
    // nothing queued inside xcb waits for the next wake-up.
    bool connectionLost = false;
    auto drain = [&] {
        if (!connectionLost && !x11->processPendingEvents()) {
            connectionLost = true;
            systemLog.write("X11 connection lost; quitting");
            QCoreApplication::exit(1);
        }
    };
    QSocketNotifier xNotifier(x11->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(&xNotifier, &QSocketNotifier::activated, drain);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     drain);

    // The picker opens as a sheet on our window, so it is made together with the window.
    std::unique_ptr<QtPickerPresenter> pickerPresenter;
    AppServices services;
    services.makeZezazizerWindow = [&x11, &platform, &systemLog, &pickerPresenter] {
        QtZezazizerWindowHooks hooks;
        hooks.frameOfWindow = [&x11](std::uint32_t id) { return x11->frameOfWindow(id); };
        hooks.orderWindowBelow = [&x11](std::uint32_t window, std::uint32_t above) {
            x11->orderBelow(window, above);
        };
        hooks.frameExtentsOfWindow = [&x11](std::uint32_t id) -> std::optional<QMargins> {
            if (auto e = x11->frameExtentsOfWindow(id))
                return QMargins(e->left, e->top, e->right, e->bottom);
            return std::nullopt;
        };
        hooks.setBorderOnly = [&x11](std::uint32_t id, bool borderOnly) {
            x11->setBorderOnly(id, borderOnly);
        };
        QtZezazizerWindowContext context;
        context.bundleInfo = platform.bundle;
        context.reduceMotion = [&platform] { return platform.workspace.reduceMotion(); };
        context.systemLog = &systemLog;
        auto window = std::make_unique<QtZezazizerWindow>(std::move(hooks), std::move(context));
        pickerPresenter = std::make_unique<QtPickerPresenter>(platform, window->widget());
        return std::unique_ptr<HostWindow>(std::move(window));
    };
    services.activateIgnoringOtherApps = [] {};  // our window activates itself when shown
    services.quit = [] { QCoreApplication::quit(); };
    AppDelegate delegate(platform, log, services);

    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (installSignalPipe()) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&delegate] {
            char buf[16];
            while (::read(signalPipe[0], buf, sizeof buf) > 0) {
            }
            delegate.terminate();
        });
    }
    // A session ending quits Qt directly: the windows are still handed back.
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit,
                     [&delegate] { delegate.applicationWillTerminate(); });

    queue.async([&delegate, &pickerPresenter] {
        delegate.applicationDidFinishLaunching();
        if (auto controller = delegate.windowController()) {
            controller->pickerPresenter = pickerPresenter.get();
        }
    });
    const int status = QApplication::exec();
    delegate.applicationWillTerminate();
    // Let the last requests reach the server before the connection closes.
    x11->processPendingEvents();
    log.flush();
    return connectionLost ? 1 : status;
}

}  // namespace nestora
