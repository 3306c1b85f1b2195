// Window-server lookup: every field of an entry is checked before it is trusted.
#include "windowcontrol/WindowLookup.h"

#include <limits>

#include "windowcontrol/Geometry.h"

namespace nestora {

std::optional<WindowLookup> findWindowNumber(WindowServer& server, Pid pid, const Rect& frame,
                                             std::uint32_t zezazizerNumber) {
    bool zezazizerInFront = false;
    std::optional<WindowLookup> found;
    const bool listed = server.visitWindows(
        windowlist::onScreenOnly | windowlist::excludeDesktopElements, [&](const WindowInfo& w) {
            // Only layer 0 entries are considered; a missing layer is skipped, as any missing
            // field is.
            if (!w.layer || *w.layer != 0)
                return true;
            // Numbers outside the uint32_t range are skipped, so the cast below is exact.
            if (!w.number || *w.number < 0 ||
                *w.number > std::numeric_limits<std::uint32_t>::max()) {
                return true;
            }
            auto number = static_cast<std::uint32_t>(*w.number);
            // Our own window is only noted and never matched, even if its owner and frame would
            // fit.
            if (number == zezazizerNumber) {
                zezazizerInFront = true;
                return true;
            }
            if (!w.ownerPid || *w.ownerPid != pid || !w.bounds)
                return true;
            // A match allows 2.0 of slack on each coordinate and dimension.
            if (!framesClose(*w.bounds, frame, 2.0))
                return true;
            found = WindowLookup{number, zezazizerInFront};
            // Returning false stops the visit at the first match. Returning true moves on to the
            // next entry.
            return false;
        });
    // A failed listing gives the same absent result as finding no match.
    if (!listed)
        return std::nullopt;
    return found;
}

}  // namespace nestora
