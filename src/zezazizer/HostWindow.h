// The seam between the controller and its own window. The Qt window implements it for the real
// program; the simulated desktop has one that also stands in its window list, so ordering checks
// are real in tests. The controller never sees a toolkit type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screens.h"

namespace nestora {

// What one tab shows.
struct TabPresentation {
    std::string title;
    std::optional<Image> icon;
    std::optional<std::string> appName;  // the application's name, absent when it has none
    friend bool operator==(const TabPresentation& a, const TabPresentation& b) {
        return a.title == b.title && a.icon.has_value() == b.icon.has_value() &&
               a.appName == b.appName;
    }
};

// Offsets of the tab bar and the content area from the window's content view: the tab bar's top
// (0 normally), and the content area's leading (10), trailing (-10) and bottom (-10) constants.
struct ContentInsets {
    double tabBarTop = 0;
    double contentLeading = 10;
    double contentTrailing = -10;
    double contentBottom = -10;
    friend bool operator==(const ContentInsets&, const ContentInsets&) = default;
};

// Calls from the window and its views back into the controller. Each is optional; an unset one
// does nothing. The controller installs closures that hold it weakly.
struct HostWindowEvents {
    std::function<void()> onMove;
    std::function<void()> onResize;
    std::function<void()> onEndLiveResize;
    std::function<void()> onBecomeKey;
    std::function<void()> onToggleFullScreen;  // the green button / full-screen command
    std::function<void()> onCancel;            // Escape
    std::function<void(int)> onSelect;
    std::function<void(int)> onRelease;
    std::function<void()> onAdd;
    std::function<void()> onExitFullScreen;
    std::function<void(Point)> onPickWindow;  // a click on the empty content area
    std::function<void()> onClose;            // the window was closed by the user
    // Zoom: given the default frame, the frame to zoom to.
    std::function<Rect(Rect)> standardFrame;
    // Whether a proposed frame is taken unchanged (instead of the platform's usual constraint).
    std::function<bool()> acceptsUnconstrainedFrame;
};

class HostWindow {
  public:
    virtual ~HostWindow() = default;

    virtual void setEvents(HostWindowEvents events) = 0;

    // Geometry, in AppKit space.
    virtual Rect frame() = 0;
    virtual void setFrame(const Rect& frame, bool display) = 0;
    virtual std::optional<Screen> screen() = 0;
    virtual Size minimumSize() = 0;
    // The content area's rectangle on the screen, in AppKit space.
    virtual Rect contentAreaScreenRect() = 0;
    virtual ContentInsets contentInsets() = 0;
    virtual void setContentInsets(const ContentInsets& insets) = 0;
    virtual void layoutNow() = 0;

    // Ordering and state.
    virtual std::uint32_t windowNumber() = 0;  // the window server's number; 0 before shown
    virtual void orderBelow(std::uint32_t windowNumber) = 0;
    virtual void show() = 0;  // centre is done at construction; this shows, keys and fronts
    virtual void close() = 0;
    virtual bool isVisible() = 0;
    virtual bool isKey() = 0;
    virtual bool inLiveResize() = 0;
    virtual bool hasAttachedSheet() = 0;
    virtual void setChromeHidden(bool hidden) = 0;

    // View updates.
    virtual void setTabs(const std::vector<TabPresentation>& tabs,
                         std::optional<int> selectedIndex) = 0;
    virtual void setEmptyState(bool empty) = 0;
    virtual void setExitButtonVisible(bool visible, double width) = 0;
};

// The window constants every host window is built with.
namespace hostwindow {
inline constexpr const char* title = "Nestora";
inline constexpr double initialContentWidth = 900;
inline constexpr double initialContentHeight = 620;
inline constexpr double minimumWidth = 520;
inline constexpr double minimumHeight = 360;
inline constexpr double tabBarHeight = 38;
inline constexpr double contentInset = 10;
}  // namespace hostwindow

}  // namespace nestora
