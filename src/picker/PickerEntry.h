// One offer of the picker: a window to adopt, a window on another desktop to fetch, or a hidden
// application to reveal. Which one is told by which optional is present.
#pragma once

#include <optional>
#include <string>

#include "picker/GhostWindows.h"
#include "platform/AXTypes.h"
#include "platform/Workspace.h"

namespace nestora {

struct PickerEntry {
    AppRef app;
    std::optional<AXElement> window;
    std::optional<GhostWindow> ghost;
    int ghostCount = 1;       // how many other-desktop windows this entry stands for
    std::string windowTitle;  // a window entry's title; "" for the other kinds

    bool isWindow() const { return window.has_value(); }
    bool isGhost() const { return !window && ghost.has_value(); }
    bool isHiddenApp() const { return !window && !ghost; }
};

}  // namespace nestora
