// Windows that only the window server knows: listed there but not offered by accessibility,
// which on this platform means they sit on another desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Screens.h"
#include "platform/WindowServer.h"

namespace nestora {

struct GhostWindow {
    std::uint32_t windowNumber = 0;
    Rect frame;  // AX space
    std::optional<std::string> title;
    bool isFullScreen = false;
    friend bool operator==(const GhostWindow&, const GhostWindow&) = default;
};

// The 500 x 500 square at the bottom-left corner of the primary screen, in AX space: windows
// parked there are placeholders, never real offers.
Rect placeholderRect(const Screen& primary);

// The application's windows that the window server lists off screen and that match none of the
// known frames, front to back, one per window.
std::vector<GhostWindow> ghostWindows(WindowServer& server, const std::vector<Screen>& screens,
                                      Pid pid, const std::vector<Rect>& knownFrames);

// The same over a window list already read, so that one read can serve every application of a
// picker opening. An absent list (the window server could not be asked) gives no ghosts.
std::vector<GhostWindow> ghostWindows(const std::optional<std::vector<WindowInfo>>& list,
                                      const std::vector<Screen>& screens, Pid pid,
                                      const std::vector<Rect>& knownFrames);

}  // namespace nestora
