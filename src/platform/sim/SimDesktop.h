// The simulated desktop: screens, desktops (Spaces), running applications and their windows,
// the window server's list and the services around them, all in memory and on a virtual clock.
// It has knobs for the awkward cases: minimum sizes, fixed attributes, injected errors, late or
// refused full-screen exits, slow applications, windows closing and applications quitting at a
// given moment, a Window menu. Every platform call is counted.
//
// How it answers, where the target platform leaves a choice:
// - "AXWindows" lists the showing desktop's windows plus minimized ones, front to back; with
//   nothing to list (no such window, or the application is hidden) the read fails with
//   "no value" (-25212), which the window operations log as a failed read.
// - A write to an attribute that is not settable changes nothing and fails with -25200 (a
//   window's notSettableError can make it a silent success instead). A size outside the
//   window's minimum and maximum is clamped and the write still succeeds, as applications do.
// - A window in full screen has a desktop of its own and a frame covering its screen; its
//   position and size are not settable there. Leaving full screen takes fullScreenExitDelay,
//   then the window is back at its windowed frame on its old desktop and the user with it.
// - A call into a process that is not running fails with -25204 (application element) or
//   -25202 (any other element); a closed window's element fails every call with -25202.
// - Without Accessibility trust every call fails with -25211.
// - "AXRaise" only reorders the window list; activating an application brings its showing
//   windows forward as a group and, when it shows none here, first switches to a desktop where
//   it has one. Un-minimizing puts a window on the showing desktop.
// - The window list carries other processes' window names only with screen-recording access.
// - Workspace notifications are queued on the main queue and reach only live subscriptions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/Updater.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/VirtualMainQueue.h"

namespace nestora {

class SimDesktop;
class SimHostWindow;

// A running application of the simulated world; also its RunningApplication handle.
class SimApp final : public RunningApplication, public std::enable_shared_from_this<SimApp> {
  public:
    SimApp(SimDesktop& desktop, AppSetup setup) : setup(std::move(setup)), desktop_(&desktop) {}

    // Knobs that may change mid-scenario (everything but the pid).
    AppSetup setup;
    // Injected failures on its application element, by attribute name ("AXWindows").
    std::map<std::string, AXError, std::less<>> readErrors;
    // What reading "AXWindows" gives when there is nothing to list (a hidden application, or no
    // window on the showing desktop). The platform answers "no value" here.
    AXError emptyWindowsError = axerr::noValue;

    Pid pid() const { return setup.pid; }
    AppRef ref() { return shared_from_this(); }

    // RunningApplication
    Pid processIdentifier() const override { return setup.pid; }
    std::optional<std::string> localizedName() const override { return setup.name; }
    std::optional<std::string> bundleIdentifier() const override { return setup.bundleId; }
    ActivationPolicy activationPolicy() const override { return setup.policy; }
    bool isHidden() const override { return hidden_; }
    bool isTerminated() const override { return terminated_ || !desktop_; }
    std::optional<Image> icon() const override { return setup.icon; }
    bool hide() override;
    bool unhide() override;
    bool activate() override;

  private:
    friend class SimDesktop;
    SimDesktop* desktop_;
    bool hidden_ = false;
    bool terminated_ = false;
};

class SimDesktop final : public Accessibility,
                         public WindowServer,
                         public Workspace,
                         public Screens,
                         public Alerts,
                         public SystemLog,
                         public Permissions,
                         public ScreenCapture,
                         public SyntheticInput,
                         public UpdaterFactory {
  public:
    static constexpr Pid defaultThisPid = 500;
    static constexpr Pid dockPid = 90;  // owner of the desktop-picture elements
    // The window server's layer of desktop pictures (kCGDesktopWindowLevel).
    static constexpr std::int64_t desktopLayer = -2147483624;

    // One screen of 1440 x 900 with a 25-point menu bar; one desktop; this process ("Nestora")
    // running, frontmost and trusted for Accessibility; screen recording not granted.
    explicit SimDesktop(Pid thisPid = defaultThisPid);
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    VirtualMainQueue& queue() { return queue_; }
    UserDefaults& defaults() { return defaults_; }
    BundleInfo& bundle() { return bundle_; }
    Platform platform();

    // --- Building the world ---
    SimApp& addApp(AppSetup setup = {});
    // A new window in front of the others; full-screen ones get a desktop of their own.
    AXElement addWindow(SimApp& app, WindowSetup setup = {});
    SimApp& thisApp() { return *thisApp_; }
    Pid thisPid() const { return thisApp_->setup.pid; }
    SimApp* findApp(Pid pid);                     // terminated ones included
    SimWindow& window(const AXElement& element);  // a window from addWindow; stays after closing
    SimWindow* windowByNumber(std::uint32_t number);
    // The program's own window; it registers in the window list and leaves it when destroyed.
    std::unique_ptr<SimHostWindow> createHostWindow();

    // --- Screens and desktops ---
    void setScreens(std::vector<Screen> screens);  // posts screenParametersChanged
    DesktopId addDesktop();
    void switchToDesktop(DesktopId id);
    DesktopId currentDesktop() const { return currentDesktop_; }
    bool desktopExists(DesktopId id) const;
    // Activating an application with no window on the showing desktop switches to a desktop
    // where it has one (the platform's default setting).
    void setSwitchDesktopOnActivation(bool on) { switchOnActivation_ = on; }

    // --- What the user, other applications and time do ---
    void closeWindow(const AXElement& w, double afterSeconds = 0);
    void quitApp(SimApp& app, double afterSeconds = 0);
    void orderFront(const AXElement& w);
    std::vector<std::uint32_t> windowOrder() const { return order_; }  // front to back
    Pid frontmostPid() const { return frontmost_; }
    bool isOnScreen(const SimWindow& w) const;

    // --- Knobs and records of the services ---
    void setTrusted(bool trusted) { trusted_ = trusted; }
    int trustPrompts() const { return trustPrompts_; }
    void setScreenCaptureGranted(bool granted) { captureGranted_ = granted; }
    void failCapture(std::uint32_t windowNumber) { captureFailures_.insert(windowNumber); }
    void setWindowListAvailable(bool available) { windowListAvailable_ = available; }
    void setReduceMotion(bool on) { reduceMotion_ = on; }
    void setAlertResponder(std::function<int(const AlertContent&)> responder) {
        alertResponder_ = std::move(responder);
    }
    const std::vector<AlertContent>& alertsShown() const { return alerts_; }
    const std::vector<std::string>& openedURLs() const { return urls_; }
    const std::vector<std::string>& logLines() const { return logLines_; }
    void setEchoLog(bool echo) { echoLog_ = echo; }
    const std::vector<std::pair<MouseEventKind, Point>>& postedEvents() const { return events_; }
    const std::vector<std::string>& pressedMenuItems() const { return pressedMenuItems_; }
    int updatersCreated() const { return updaterStats_->created; }
    int updateChecks() const { return updaterStats_->checks; }

    // --- Call counting ---
    // Keys: "copyAttribute:AXPosition", "setAttribute:AXSize", "isAttributeSettable:AXSize",
    // "performAction:AXRaise", and the bare names of the other calls ("windowList", "activate",
    // "hide", "unhide", "runningApplications", "runModal", "capture"...).
    int calls(std::string_view key) const;
    int callsOn(const AXElement& element, std::string_view key) const;
    void resetCalls();
    const std::vector<SimAXWrite>& axWrites() const { return axWrites_; }

    // --- Accessibility ---
    AXElement applicationElement(Pid pid) override;
    AXReadResult copyAttribute(const AXElement& element, std::string_view attribute) override;
    AXError setAttribute(const AXElement& element, std::string_view attribute,
                         const AXValue& value) override;
    AXSettableResult isAttributeSettable(const AXElement& element,
                                         std::string_view attribute) override;
    AXError performAction(const AXElement& element, std::string_view action) override;
    bool isProcessTrusted(bool prompt) override;
    AXReadResult elementAtPosition(Point point) override;

    // --- WindowServer ---
    std::optional<std::vector<WindowInfo>> windowList(std::uint32_t options) override;

    // --- Workspace ---
    std::vector<AppRef> runningApplications() override;
    AppRef application(Pid pid) override;
    Pid currentProcessIdentifier() override { return thisPid(); }
    AppRef frontmostApplication() override;
    bool openURL(const std::string& url) override;
    bool reduceMotion() override { return reduceMotion_; }
    Subscription subscribe(WorkspaceEvent::Kind kind,
                           std::function<void(const WorkspaceEvent&)> handler) override;

    // --- Screens ---
    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;

    // --- The remaining services ---
    int runModal(const AlertContent& alert) override;
    void write(std::string_view message) override;
    bool screenCapturePreflight() override;
    bool screenCaptureRequest() override;
    std::optional<std::vector<ShareableWindow>> shareableWindows() override;
    std::optional<Image> capture(std::uint32_t windowNumber, int pixelWidth,
                                 int pixelHeight) override;
    bool post(MouseEventKind kind, Point point) override;
    std::unique_ptr<Updater> create(bool startingUpdater) override;

  private:
    friend class SimApp;
    friend class SimHostWindow;

    struct Subscribers {
        std::uint64_t next = 0;
        std::map<std::uint64_t,
                 std::pair<WorkspaceEvent::Kind, std::function<void(const WorkspaceEvent&)>>>
            handlers;
    };
    struct UpdaterStats {
        int created = 0;
        int checks = 0;
        VirtualMainQueue* queue = nullptr;  // cleared when the desktop goes
    };
    // A menu element resolved against its application's current menu bar.
    struct MenuRef {
        int level = 0;  // 1 bar, 2 bar item, 3 menu, 4 menu item
        int menu = 0;
        int item = 0;
    };

    // Applications and activation.
    bool activateApp(SimApp& app);
    bool hideApp(SimApp& app);
    bool unhideApp(SimApp& app);
    void setFrontmost(Pid pid);
    void frontmostLeaves(Pid pid);  // the frontmost application went away or was hidden
    void notify(WorkspaceEvent::Kind kind, AppRef app);
    void refreshHostKeys();

    // Windows.
    SimWindow* liveWindow(const AXElement& element);
    std::vector<SimWindow*> windowsOf(Pid pid);  // front to back, open ones only
    void bringToFront(std::uint32_t number);
    void removeFromOrder(std::uint32_t number);
    void closeNow(std::uint32_t number);
    void quitNow(Pid pid);
    void enterFullScreen(SimWindow& w);
    void requestFullScreenExit(SimWindow& w);
    void completeFullScreenExit(std::uint32_t number);
    void removeDesktop(DesktopId id);
    DesktopId newDesktop();
    Rect screenFrameInAX(const Rect& axFrame) const;
    std::uint32_t nextNumber() { return nextWindowNumber_++; }

    // Accessibility helpers.
    void count(std::string_view op, std::string_view name, const AXElement* element);
    SimApp* liveApp(Pid pid);
    void waitForAnswer(Pid pid);
    AXReadResult readWindow(SimWindow& w, std::string_view attribute);
    AXReadResult readApp(SimApp& app, std::string_view attribute);
    AXError writeWindow(SimWindow& w, std::string_view attribute, const AXValue& value);
    std::optional<MenuRef> resolveMenu(SimApp& app, const AXElement& element);
    std::vector<std::string> menuItems(SimApp& app, int menu);
    AXElement menuElement(Pid pid, int level, int menu, int item) const;
    AXReadResult readMenu(SimApp& app, const MenuRef& ref, std::string_view attribute);
    void pressMenuItem(SimApp& app, const MenuRef& ref);

    VirtualMainQueue queue_;
    UserDefaults defaults_;
    BundleInfo bundle_;

    std::vector<std::shared_ptr<SimApp>> apps_;  // in launch order
    SimApp* thisApp_ = nullptr;
    Pid nextPid_ = 1000;
    std::map<std::uint32_t, SimWindow> windows_;  // by number, so in creation order
    std::vector<std::uint32_t> order_;            // front to back, host windows included
    std::vector<SimHostWindow*> hosts_;
    std::uint32_t nextWindowNumber_ = 100;

    std::vector<Screen> screens_;
    std::vector<DesktopId> desktops_{1};
    DesktopId currentDesktop_ = 1;
    DesktopId nextDesktop_ = 2;
    bool switchOnActivation_ = true;
    Pid frontmost_ = 0;

    std::shared_ptr<Subscribers> subscribers_ = std::make_shared<Subscribers>();
    std::shared_ptr<UpdaterStats> updaterStats_ = std::make_shared<UpdaterStats>();

    bool trusted_ = true;
    int trustPrompts_ = 0;
    bool captureGranted_ = false;
    std::set<std::uint32_t> captureFailures_;
    bool windowListAvailable_ = true;
    bool reduceMotion_ = false;
    std::function<int(const AlertContent&)> alertResponder_;
    std::vector<AlertContent> alerts_;
    std::vector<std::string> urls_;
    std::vector<std::string> logLines_;
    bool echoLog_ = false;
    std::vector<std::pair<MouseEventKind, Point>> events_;
    std::vector<std::string> pressedMenuItems_;

    std::map<std::string, int, std::less<>> calls_;
    std::map<std::tuple<int, Pid, std::uint64_t, std::string>, int> callsOn_;
    std::vector<SimAXWrite> axWrites_;
};

}  // namespace nestora
