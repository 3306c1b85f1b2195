// The program's own window on the simulated desktop. It stands in the simulated window list
// (owned by this process), so ordering checks are real; it keeps what the controller told its
// views, and it lets a test act as the user (drag, resize, click, close, press buttons).
//
// Platform behaviour it copies: the frame is at least 520 x 360; a frame set by the program or
// the user is constrained so its top edge stays inside the screen's visible frame (and a window
// taller than it is shortened), unless acceptsUnconstrainedFrame() answers yes; the views are
// laid out at once by setFrame(..., display = true), by live-resize steps and by layoutNow(),
// and otherwise only at the end of the current queue turn, so a content rectangle read right
// after a change that was not displayed is the old one. onMove and onResize fire synchronously
// from a frame change (resize first); onBecomeKey is queued for the next turn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/SimTypes.h"
#include "zezazizer/HostWindow.h"

namespace nestora {

class SimDesktop;

class SimHostWindow final : public HostWindow {
  public:
    static constexpr double titleBarHeight = 28;

    // Made by SimDesktop::createHostWindow; centred on the primary screen's visible frame with
    // a content size of 900 x 620.
    explicit SimHostWindow(SimDesktop& desktop);
    ~SimHostWindow() override;
    SimHostWindow(const SimHostWindow&) = delete;
    SimHostWindow& operator=(const SimHostWindow&) = delete;

    // --- HostWindow ---
    void setEvents(HostWindowEvents events) override { events_ = std::move(events); }
    Rect frame() override { return frame_; }
    void setFrame(const Rect& frame, bool display) override;
    std::optional<Screen> screen() override;
    Size minimumSize() override { return {hostwindow::minimumWidth, hostwindow::minimumHeight}; }
    Rect contentAreaScreenRect() override;
    ContentInsets contentInsets() override { return insets_; }
    void setContentInsets(const ContentInsets& insets) override;
    void layoutNow() override;
    std::uint32_t windowNumber() override { return number_; }
    void orderBelow(std::uint32_t windowNumber) override;
    void show() override;
    void close() override;
    bool isVisible() override { return visible_; }
    bool isKey() override;
    bool inLiveResize() override { return liveResize_; }
    bool hasAttachedSheet() override { return sheet_; }
    void setChromeHidden(bool hidden) override;
    void setTabs(const std::vector<TabPresentation>& tabs,
                 std::optional<int> selectedIndex) override;
    void setEmptyState(bool empty) override { emptyState_ = empty; }
    void setExitButtonVisible(bool visible, double width) override;

    // --- The user's actions; each fires what the real window would ---
    void userMove(Point origin);  // a drag step: onMove
    void beginLiveResize() { liveResize_ = true; }
    void userResize(const Rect& frame);  // one resize step: onResize (and onMove)
    void endLiveResize();                // onEndLiveResize
    void userClick();                    // activates this process, keys and fronts the window
    void userClose();                    // onClose, then the window closes
    void userZoom();                     // to standardFrame(visible frame of its screen)
    void userToggleFullScreen();
    void userCancel();
    void userSelectTab(int index);
    void userReleaseTab(int index);
    void userAdd();
    void userExitFullScreen();
    void userClickContent(Point point);
    void setAttachedSheet(bool attached) { sheet_ = attached; }

    // --- What the controller last told the window and its views ---
    const std::vector<TabPresentation>& tabs() const { return tabs_; }
    std::optional<int> selectedTab() const { return selected_; }
    int setTabsCount() const { return setTabsCount_; }
    bool emptyState() const { return emptyState_; }
    bool exitButtonVisible() const { return exitVisible_; }
    double exitButtonWidth() const { return exitWidth_; }
    bool chromeHidden() const { return chromeHidden_; }
    int layoutCount() const { return layoutCount_; }
    int orderBelowCount() const { return orderBelowCount_; }
    int setFrameCount() const { return setFrameCount_; }
    DesktopId desktop() const { return space_; }

  private:
    friend class SimDesktop;

    Rect constrain(Rect frame);
    Rect localContentArea() const;
    void applyFrame(const Rect& frame, bool layout);
    void scheduleLayout();
    void refreshKey();
    std::optional<Screen> screenFor(const Rect& frame);

    SimDesktop* desktop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    HostWindowEvents events_;
    Rect frame_;
    Rect laidOutArea_;  // content area relative to the frame's origin, as of the last layout
    bool layoutPending_ = false;
    ContentInsets insets_;
    std::uint32_t number_ = 0;
    DesktopId space_ = 1;  // the desktop it was last shown on
    bool visible_ = false;
    bool keyWanted_ = false;
    bool wasKey_ = false;
    bool liveResize_ = false;
    bool sheet_ = false;
    bool chromeHidden_ = false;
    std::vector<TabPresentation> tabs_;
    std::optional<int> selected_;
    int setTabsCount_ = 0;
    bool emptyState_ = false;
    bool exitVisible_ = false;
    double exitWidth_ = 0;
    int layoutCount_ = 0;
    int orderBelowCount_ = 0;
    int setFrameCount_ = 0;
};

}  // namespace nestora
