// The program's own wiring for tests and benchmarks of the controller on X11: the real backend on
// the fixture's display, the real Qt window as the controller's own, and Qt's loop pumped together
// with the backend's events, as the program's event loop does. What differs between users (the
// alerts, the deadlines, how much of the program's wiring they want) is chosen by them.
#pragma once

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "X11Fixture.h"
#include "diagnostics/DebugLog.h"
#include "platform/Alerts.h"
#include "platform/BundleInfo.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/x11/X11Desktop.h"
#include "views/QtZezazizerWindow.h"
#include "zezazizer/ZezazizerWindowController.h"

class QSocketNotifier;

namespace nestora::x11test {

// Alerts answer with their first button, so nothing ever blocks on one.
class FirstButtonAlerts final : public Alerts {
  public:
    int runModal(const AlertContent&) override { return alertFirstButtonReturn; }
};

// The same, remembering each message for tests that check none was shown.
class RecordingAlerts final : public Alerts {
  public:
    int runModal(const AlertContent& alert) override {
        messages.push_back(alert.message);
        return alertFirstButtonReturn;
    }
    std::vector<std::string> messages;
};

struct ControllerHarnessOptions {
    // Told of an unexpected X error or of the lost connection; standard error when empty. Either
    // way failed() or connectionLost remembers it.
    std::function<void(const std::string& message)> report;
    // How long waitFor() pumps when the caller gives no deadline of its own.
    double seconds = 5.0;
    // The backend is drained when its socket is readable and before Qt's loop sleeps. Without it
    // only waitFor() reads the connection, so Qt's timers stay still between waits.
    bool drainFromEventLoop = true;
    // Our window learns its decorations and hides its chrome through the window manager.
    bool decorationHooks = true;
    // showController() also waits until Qt's idea of our frame is the window manager's.
    bool frameMustAgree = true;
};

class ControllerHarness {
  public:
    explicit ControllerHarness(ControllerHarnessOptions options = {});
    ~ControllerHarness();
    ControllerHarness(const ControllerHarness&) = delete;
    ControllerHarness& operator=(const ControllerHarness&) = delete;

    // Connects the backend to display and builds the platform around it with these alerts.
    bool connect(const char* display, Alerts& alerts, std::string* error);
    // The same platform on another main queue (the backend keeps its own).
    Platform platformWith(MainQueue& mainQueue);
    // Creates the controller with the real Qt window, shows it and waits until the window
    // manager manages it and it is key.
    bool showController();
    // Drops what connect() built; the controller must be gone first.
    void close();

    // Runs Qt's loop (and through it the backend) until pred holds or the deadline passes.
    bool waitFor(const std::function<bool()>& pred);
    bool waitFor(const std::function<bool()>& pred, double seconds);
    void drain();

    std::uint32_t ours() { return host->windowNumber(); }
    // Qt's idea of our frame is the window manager's: the content rectangle is then where the
    // zezazizer really is.
    bool ourFrameAgrees();
    bool failed() const { return failed_; }

    QtMainQueue queue;
    std::unique_ptr<x11::X11Desktop> desktop;
    RecordingLog systemLog;
    UserDefaults defaults{std::make_shared<MemoryDefaultsStore>()};
    BundleInfo bundle = BundleInfo::fromBuild();
    std::unique_ptr<Platform> platform;
    std::unique_ptr<DebugLog> debugLog;
    QtZezazizerWindow* host = nullptr;
    std::shared_ptr<ZezazizerWindowController> controller;
    bool connectionLost = false;

  private:
    void report(const std::string& message);

    ControllerHarnessOptions options_;
    Alerts* alerts_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    QMetaObject::Connection aboutToBlock_;
    bool failed_ = false;
};

// Starts Xvfb and openbox (which sets DISPLAY for Qt, the backend and the test clients), then runs
// body inside a QApplication on the xcb platform: the server must exist before Qt connects to it.
// Returns body's status, or 1 when the server does not start; purpose names the users in that
// message.
int runWithQtOnXServer(int& argc, char** argv, const char* purpose,
                       const std::function<int(const std::string& display)>& body);

}  // namespace nestora::x11test
