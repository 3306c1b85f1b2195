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

    // Operations whose bodies belong to the pinning, selection, release and full-screen work.
    void applyHiding();
    void pinAll(const char* reason);
    void snapTick();
    void selectTab(int index);
    void releaseTab(int index);
    void restoreAll();
    void showPicker();
    void enterFullScreenMode();
    void exitFullScreenMode();

    // Window and workspace events.
    void windowDidMove();
    void windowDidResize();
    void windowDidEndLiveResize();
    void windowDidBecomeKey();
    void appDidActivate(const WorkspaceEvent& event);
    void appDidTerminate(const WorkspaceEvent& event);
    void screenParametersChanged();
    Rect windowWillUseStandardFrame(const Rect& defaultFrame);

    bool isFullScreenMode = false;
    std::optional<Rect> savedZezazizerFrame;

    // Called when the user closes the window; the owner quits the application from here.
    std::function<void()> onWindowClosed;

    bool snapTimerRunning() const { return snapTimer_ && snapTimer_->isValid(); }

  private:
    ZezazizerWindowController(Platform& platform, DebugLog& log,
                              std::unique_ptr<HostWindow> window);
    void wire();

    Platform& platform_;
    DebugLog& log_;
    AX ax_;
    std::unique_ptr<HostWindow> window_;
    std::shared_ptr<RepeatingTimer> snapTimer_;
    std::vector<Subscription> observers_;
};

}  // namespace nestora
