// What a scenario says about the simulated world: the application and window descriptions a
// test builds from, and the live window record it can inspect and change afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/AXTypes.h"
#include "platform/Image.h"
#include "platform/Workspace.h"

namespace nestora {

using DesktopId = int;

// One menu of an application's menu bar. A menu that lists windows shows, after its own items,
// the title of every open window of its application (the usual Window menu).
struct SimMenu {
    std::string title;
    std::vector<std::string> items;  // "" is a separator
    bool listsWindows = false;

    // "Minimize", "Zoom", separator, "Bring All to Front", separator, then the windows.
    static SimMenu windowMenu();
};

struct AppSetup {
    Pid pid = 0;  // 0: the next free one
    std::optional<std::string> name;
    std::optional<std::string> bundleId;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool hidden = false;
    bool activationGranted = true;  // false: activate() is refused
    double answerDelay = 0;         // virtual seconds every Accessibility call into it takes
    std::vector<SimMenu> menus;     // empty: the application has no menu bar
    // Choosing a window in its Window menu switches to that window's desktop instead of bringing
    // the window to the showing one.
    bool windowMenuSwitchesDesktop = false;
    std::optional<Image> icon;
};

struct WindowSetup {
    std::string title;
    Rect frame{100, 100, 800, 600};                               // AX space
    std::optional<std::string> subrole = axname::standardWindow;  // absent: the read fails
    bool minimized = false;
    bool fullScreen = false;           // on a desktop of its own; frame is its windowed frame
    std::optional<DesktopId> desktop;  // absent: the current desktop
    std::optional<Size> minSize;
    std::optional<Size> maxSize;
    bool positionSettable = true;
    bool sizeSettable = true;
    bool fullScreenSettable = true;
    // Seconds until a requested full-screen exit completes; absent: it never does.
    std::optional<double> fullScreenExitDelay = 0.0;
    // While an exit is under way "AXFullScreen" already reads false (position still fixed).
    bool fullScreenReadsFalseEarly = false;
    std::int64_t layer = 0;
};

// A window of the simulated world. Tests may change any field to stand for what the user or the
// application does (retitle it, move it); changes through Accessibility go through the rules.
struct SimWindow {
    AXElement element;
    std::uint32_t number = 0;
    Pid pid = 0;
    std::string title;
    Rect frame;  // AX space; the windowed frame is kept in windowedFrame while in full screen
    std::optional<std::string> subrole;
    bool minimized = false;
    bool fullScreen = false;
    bool exitingFullScreen = false;
    DesktopId desktop = 1;
    std::optional<Size> minSize;
    std::optional<Size> maxSize;
    bool positionSettable = true;
    bool sizeSettable = true;
    bool fullScreenSettable = true;
    std::optional<double> fullScreenExitDelay;
    bool fullScreenReadsFalseEarly = false;
    std::int64_t layer = 0;
    bool closed = false;
    Rect windowedFrame;
    DesktopId desktopBeforeFullScreen = 1;

    // Injected failures by attribute (or action) name; they win over everything but a closed
    // window and a missing trust.
    std::map<std::string, AXError, std::less<>> readErrors;
    std::map<std::string, AXError, std::less<>> writeErrors;
    std::map<std::string, AXError, std::less<>> settableErrors;
    std::map<std::string, AXError, std::less<>> actionErrors;
    // What a write to an attribute that is not settable returns (nothing changes either way).
    AXError notSettableError = axerr::failure;

    bool positionSettableNow() const {
        return positionSettable && !fullScreen && !exitingFullScreen;
    }
    bool sizeSettableNow() const { return sizeSettable && !fullScreen && !exitingFullScreen; }
    bool readsFullScreen() const {
        return fullScreen && !(exitingFullScreen && fullScreenReadsFalseEarly);
    }
};

// One Accessibility write as the simulated desktop received it.
struct SimAXWrite {
    AXElement element;
    std::string attribute;
    AXValue value;
    AXError result = axerr::success;
    double time = 0;  // virtual seconds
};

}  // namespace nestora
