// Window-server lookup: every field of an entry is checked before it is trusted.
#include "windowcontrol/WindowLookup.h"

#include <limits>

#include "windowcontrol/Geometry.h"

namespace nestora {

std::optional<WindowLookup> findWindowNumber(WindowServer& server, Pid pid, const Rect& frame,
                                             std::uint32_t zezazizerNumber) {
    auto list = server.windowList(windowlist::onScreenOnly | windowlist::excludeDesktopElements);
    if (!list)
        return std::nullopt;
    bool zezazizerInFront = false;
    for (const WindowInfo& w : *list) {
        if (!w.layer || *w.layer != 0)
            continue;
        if (!w.number || *w.number < 0 || *w.number > std::numeric_limits<std::uint32_t>::max()) {
            continue;
        }
        auto number = static_cast<std::uint32_t>(*w.number);
        if (number == zezazizerNumber) {
            zezazizerInFront = true;
            continue;
        }
        if (!w.ownerPid || *w.ownerPid != pid)
            continue;
        if (!w.bounds)
            continue;
        if (framesClose(*w.bounds, frame, 2.0))
            return WindowLookup{number, zezazizerInFront};
    }
    return std::nullopt;
}

}  // namespace nestora
