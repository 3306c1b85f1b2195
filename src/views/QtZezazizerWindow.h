// The zezazizer's own window on Qt: a top-level widget with the tab bar across the top and the
// content area below it, behind the HostWindow seam the controller talks to.
#pragma once

#include <QMargins>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/BundleInfo.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/SystemLog.h"
#include "zezazizer/HostWindow.h"

class QRect;
class QTimer;
class QWidget;
class QResizeEvent;

namespace nestora {

class TabBarView;
class ContentAreaView;
class ZezazizerWidget;

// What the composition root can answer better than Qt. On X11 Qt knows the frame only after the
// window manager has framed the window, and it cannot stack a window below another client's.
struct QtZezazizerWindowHooks {
    // The outer frame of the X window with this id, in AX space; absent when unknown.
    std::function<std::optional<Rect>(std::uint32_t windowId)> frameOfWindow;
    // Stack the window `window` directly below the window `below`.
    std::function<void(std::uint32_t window, std::uint32_t below)> orderWindowBelow;
    // The window manager's decorations around the X window with this id, in pixels on each side;
    // absent when unknown. Qt learns them only after it has processed the window manager's
    // change, too late for a frame set right after the decorations changed.
    std::function<std::optional<QMargins>(std::uint32_t windowId)> frameExtentsOfWindow;
    // Ask the window manager for only its border around the window, or for its full decorations
    // again, and return once it has applied them. Unset: the chrome is hidden through Qt's
    // frameless flag, which unmaps and maps the window again.
    std::function<void(std::uint32_t windowId, bool borderOnly)> setBorderOnly;
};

// What the window's views need from the rest of the program.
struct QtZezazizerWindowContext {
    // The version badge reads "CFBundleShortVersionString".
    BundleInfo bundleInfo = BundleInfo::fromBuild();
    // The user's reduced-motion setting (the workspace's); unset = motion on.
    std::function<bool()> reduceMotion;
    // Where the tab bar's state line goes; unset = nowhere.
    SystemLog* systemLog = nullptr;
    // The help button: open the guide. Unset = the button does nothing.
    std::function<void()> showGuide;
};

// The platform's usual constraint on a window frame: the top edge is kept below the top of the
// screen's visible frame, and a frame taller than the visible frame is cut to its height. Width
// and horizontal position are left alone.
Rect constrainFrameToScreen(const Rect& frame, const Screen& screen);

class QtZezazizerWindow : public HostWindow {
  public:
    // Qt sends no event when a live resize ends on X11: it counts as ended once no resize event
    // has arrived for this long.
    static constexpr int liveResizeQuietMilliseconds = 300;

    explicit QtZezazizerWindow(QtZezazizerWindowHooks hooks = {},
                               QtZezazizerWindowContext context = {});
    ~QtZezazizerWindow() override;
    QtZezazizerWindow(const QtZezazizerWindow&) = delete;
    QtZezazizerWindow& operator=(const QtZezazizerWindow&) = delete;

    void setEvents(HostWindowEvents events) override;

    Rect frame() override;
    void setFrame(const Rect& frame, bool display) override;
    std::optional<Screen> screen() override;
    Size minimumSize() override;
    Rect contentAreaScreenRect() override;
    ContentInsets contentInsets() override { return insets_; }
    void setContentInsets(const ContentInsets& insets) override;
    void layoutNow() override;

    std::uint32_t windowNumber() override;
    void orderBelow(std::uint32_t windowNumber) override;
    void show() override;
    void close() override;
    bool isVisible() override;
    bool isKey() override;
    bool inLiveResize() override;
    bool hasAttachedSheet() override;
    void setChromeHidden(bool hidden) override;

    void setTabs(const std::vector<TabPresentation>& tabs,
                 std::optional<int> selectedIndex) override;
    void setEmptyState(bool empty) override;
    void setExitButtonVisible(bool visible, double width) override;

    // The widgets, for the composition root (parent of sheets and alerts) and for tests.
    QWidget* widget() const;
    TabBarView* tabBar() const { return tabBar_; }
    ContentAreaView* contentArea() const { return contentArea_; }

  private:
    friend class ZezazizerWidget;

    // Called by the widget's event handlers.
    void widgetMoved();
    void widgetResized(const QResizeEvent& event);
    void widgetStateChanged(int oldState);
    void widgetActivated();
    bool widgetKeyPressed(int key);
    void widgetClosed();

    void relayout();
    void zoom();
    Rect qtFrame() const;
    QMargins decorations() const;
    void emitLater(std::function<void()> HostWindowEvents::*event);

    QtZezazizerWindowHooks hooks_;
    HostWindowEvents events_;
    ContentInsets insets_;
    ZezazizerWidget* widget_ = nullptr;  // owned; deleted in the destructor
    TabBarView* tabBar_ = nullptr;
    ContentAreaView* contentArea_ = nullptr;
    QTimer* liveResizeTimer_ = nullptr;
    std::optional<QSize> pendingProgrammaticSize_;
    bool adjustingState_ = false;
    bool closingProgrammatically_ = false;
    bool chromeHidden_ = false;
    // Zoom toggles between the standard frame and the frame the window had before it.
    std::optional<Rect> lastNormalFrame_;
    std::optional<Rect> zoomedFrom_;
    std::optional<Rect> zoomedTo_;
};

}  // namespace nestora
