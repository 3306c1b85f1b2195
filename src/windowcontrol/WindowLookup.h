// Finding an on-screen window in the window server's list by owner and frame.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/WindowServer.h"

namespace nestora {

struct WindowLookup {
    std::uint32_t windowNumber = 0;
    bool zezazizerInFront = false;  // our own window came before the match, front to back
    friend bool operator==(const WindowLookup&, const WindowLookup&) = default;
};

// frame is in AX space, like the list's bounds; the front-most match wins.
std::optional<WindowLookup> findWindowNumber(WindowServer& server, Pid pid, const Rect& frame,
                                             std::uint32_t zezazizerNumber);

}  // namespace nestora
