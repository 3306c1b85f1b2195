// The controller of the one zezazizer window: its tab model, the window and views it drives, the
// workspace observers and the snap timer. Plain C++: it reaches its window only through
// HostWindow and the outside world only through the platform seams. Its operations are split
// across files by concern (construction and layout here, the tab model in TabModel.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "diagnostics/DebugLog.h"
#include "platform/Platform.h"
#include "windowcontrol/AX.h"
#include "zezazizer/HostWindow.h"
#include "zezazizer/ManagedWindow.h"
#include "zezazizer/PickerPresenter.h"

namespace nestora {

class ZezazizerWindowController : public std::enable_shared_from_this<ZezazizerWindowController> {
  public:
    // The only way to make a controller: the window is built by the caller's factory, then the
    // views' callbacks, the observers and the snap timer are wired to the new controller.
    static std::shared_ptr<ZezazizerWindowController> create(Platform& platform, DebugLog& log,
                                                             std::unique_ptr<HostWindow> window);
    ~ZezazizerWindowController();
    ZezazizerWindowController(const ZezazizerWindowController&) = delete;
    ZezazizerWindowController& operator=(const ZezazizerWindowController&) = delete;

    // Constants.
    static constexpr double tabBarHeight = hostwindow::tabBarHeight;
    static constexpr double contentInset = hostwindow::contentInset;
    static constexpr double releaseOffset = 36;
    static constexpr double snapPeriod = 1.0;

    HostWindow* window() { return window_.get(); }
    void showWindow();

    // Tab model.
    std::vector<ManagedWindowRef> tabs;
    std::optional<int> selectedIndex;
    std::set<Pid> hiddenByZezaziz;
    std::map<Pid, AXElementList> windowCache;

    ManagedWindowRef selectedTab() const;
    void adjustSelection(int removedIndex);
    // Returns whether anything was removed.
    bool removeTabs(const std::function<bool(const ManagedWindow&)>& predicate);
    AXElementList listedWindows(const RunningApplication& app);

    // Views.
    void refreshTabBar();

    // Adoption.
    void revealHiddenApp(const AppRef& app);
    void adoptWindow(const AppRef& app, const AXElement& window,
                     std::function<void()> completion = nullptr);
    bool ensureAccessibilityTrusted();
    void adopt(const AppRef& app, const AXElement& window, bool fromFullScreen);
    void growZezazizer(Size toFit);

    // Pinning and following.
    struct PinTarget {
        Rect frame;
        bool sizeSettable = true;
    };
    std::optional<Rect> contentRectInAXSpace();
    std::optional<PinTarget> pinTarget(const ManagedWindow& tab);
    void pin(const ManagedWindowRef& tab, const char* reason, bool fast);
    // The same, against the content area already read for a pass over every tab.
    std::optional<PinTarget> pinTarget(const ManagedWindow& tab, const std::optional<Rect>& area);
    void pin(const ManagedWindowRef& tab, const char* reason, bool fast,
             const std::optional<Rect>& area);
    void pinAll(const char* reason);
    void snapTick();
    void scheduleContinuousWrite(bool positionOnly);
    void continuousWrite(bool positionOnly);
    void scheduleRaise();
    void raiseAfterSettle();

    // Selection, hiding and order.
    void selectTab(int index);
    void applyHiding();
    bool canHide(const AppRef& app);
    void orderBelowSelected(bool raise);
    void orderBelowIfNeeded();

    // Release and restore.
    void releaseTab(int index);
    void releaseActiveTab();
    void restore(const ManagedWindow& tab);
    void restoreAll();

    // Windows in the platform's full screen.
    void startFullScreenExit(const AppRef& app, const AXElement& window,
                             std::function<void()> completion);
    void showFullScreenRefusal(const AppRef& app);

    // The zezazizer's own full-screen mode.
    void toggleFullScreenMode();
    void enterFullScreenMode();
    void exitFullScreenMode();
    bool fitZezazizerToScreen(const Screen& screen);
    void refitFullScreenIfNeeded();
    std::optional<Screen> zezazizerScreen();

    // The picker.
    void showPicker();
    std::vector<PickerEntry> pickerEntries();
    void handlePick(const PickerEntry& entry);
    void fetchGhost(const AppRef& app, const GhostWindow& ghost);
    PickerPresenter* pickerPresenter = nullptr;  // set by the composition root
    std::shared_ptr<PickerSheet> pickerSheet;

    // Window and workspace events.
    void windowDidMove();
    void windowDidResize();
    void windowDidEndLiveResize();
    void windowDidBecomeKey();
    void appDidActivate(const WorkspaceEvent& event);
    void appDidTerminate(const WorkspaceEvent& event);
    void screenParametersChanged();
    Rect windowWillUseStandardFrame(const Rect& defaultFrame);

    // Follow state.
    std::shared_ptr<WorkItem> raiseWorkItem;
    bool continuousWriteScheduled = false;
    bool pendingLayoutIsPositionOnly = true;
    double lastContinuousWrite = 0;

    bool isFullScreenMode = false;
    std::optional<Rect> savedZezazizerFrame;

    // Called when the user closes the window; the owner quits the application from here.
    std::function<void()> onWindowClosed;
    // Called when a full frame write fails, with the application's pid and the pin's reason, so
    // diagnostics can look at what accessibility reports for it.
    std::function<void(Pid, const std::string&)> onPinWriteFailed;

    // Constants of following and waiting.
    static constexpr double inPlaceTolerance = 2.0;
    static constexpr double growthSlack = 1.0;
    static constexpr double followTolerance = 1.0;
    static constexpr double followThrottle = 1.0 / 60.0;
    static constexpr double settleDelay = 0.25;
    static constexpr double revealDelay = 0.4;
    static constexpr double fullScreenPollPeriod = 0.1;
    static constexpr double fullScreenDeadline = 3.0;
    static constexpr double exitButtonWidth = 22;

    bool snapTimerRunning() const { return snapTimer_ && snapTimer_->isValid(); }

  private:
    struct FullScreenExitWait;
    void pollFullScreenExit(const std::shared_ptr<FullScreenExitWait>& wait);
    void finishFullScreenExit(bool ok, const std::shared_ptr<FullScreenExitWait>& wait);
    void returnToFullScreen(const ManagedWindow& tab);
    void bringSelectedForward();
    ContentInsets fullScreenInsets(const Screen& screen) const;
    std::string appName(const RunningApplication& app) const;

    ZezazizerWindowController(Platform& platform, DebugLog& log,
                              std::unique_ptr<HostWindow> window);
    void wire();

    Platform& platform_;
    DebugLog& log_;
    AX ax_;

  public:
    AX& ax() { return ax_; }
    DebugLog& log() { return log_; }
    Platform& platform() { return platform_; }

  private:
    std::unique_ptr<HostWindow> window_;
    std::shared_ptr<RepeatingTimer> snapTimer_;
    std::vector<Subscription> observers_;
};

}  // namespace nestora
