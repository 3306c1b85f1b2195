// Detection of other-desktop windows from the window server's list. Every field of an entry comes
// from another process and is checked before use.
#include "picker/GhostWindows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "windowcontrol/Geometry.h"

namespace nestora {

namespace {

bool isFinite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

}  // namespace

// A primary frame at 0,0 sized 1920 x 1080 gives the square {0, 580, 500, 500}.
Rect placeholderRect(const Screen& primary) {
    return Rect{primary.frame.x, primary.frame.height - 500, 500, 500};
}

std::vector<GhostWindow> ghostWindows(WindowServer& server, const std::vector<Screen>& screens,
                                      Pid pid, const std::vector<Rect>& knownFrames) {
    return ghostWindows(server.windowList(windowlist::excludeDesktopElements), screens, pid,
                        knownFrames);
}

std::vector<GhostWindow> ghostWindows(const std::optional<std::vector<WindowInfo>>& list,
                                      const std::vector<Screen>& screens, Pid pid,
                                      const std::vector<Rect>& knownFrames) {
    std::vector<GhostWindow> ghosts;
    // An absent list gives no ghosts, and no screen or frame is examined.
    if (!list)
        return ghosts;

    std::vector<Rect> screenFrames;
    for (const Screen& s : screens) {
        // A screen that flipRect cannot convert is left out, so it can never mark a window full
        // screen.
        if (auto f = flipRect(s.frame, screens))
            screenFrames.push_back(*f);
    }
    std::optional<Rect> placeholder;
    // With no screens there is no placeholder, and nothing is dropped as one.
    if (!screens.empty())
        placeholder = placeholderRect(screens.front());

    auto near = [](const Rect& r, double tolerance) {
        // The predicate holds r by reference, so it is only used inside the same any_of call.
        return [&r, tolerance](const Rect& other) { return framesClose(r, other, tolerance); };
    };

    for (const WindowInfo& w : *list) {
        if (!w.ownerPid || *w.ownerPid != pid)
            continue;
        if (!w.layer || *w.layer != 0)
            continue;
        // The number must fit in 32 bits because it is narrowed when the ghost is made.
        if (!w.number || *w.number < 0 || *w.number > std::numeric_limits<std::uint32_t>::max()) {
            continue;
        }
        // Bounds come from another process: a NaN or infinite value is not a rectangle, and would
        // slip past every comparison below.
        if (!w.bounds || !isFinite(*w.bounds))
            continue;
        const Rect& b = *w.bounds;
        // A 199 x 500 window is skipped, and so is a 500 x 119 one.
        if (b.width < 200 || b.height < 120)
            continue;
        if (std::any_of(knownFrames.begin(), knownFrames.end(), near(b, 4.0)))
            continue;
        // Only windows the server lists off screen remain.
        if (w.onScreen)
            continue;
        if (placeholder && framesClose(b, *placeholder, 1.0))
            continue;
        // Entries within 4 points of a ghost already kept are dropped, so the earlier entry in the
        // list wins.
        if (std::any_of(ghosts.begin(), ghosts.end(),
                        [&b](const GhostWindow& g) { return framesClose(b, g.frame, 4.0); })) {
            continue;
        }
        GhostWindow ghost;
        ghost.windowNumber = static_cast<std::uint32_t>(*w.number);
        ghost.frame = b;
        // An empty name leaves the title unset rather than empty.
        if (w.name && !w.name->empty())
            ghost.title = *w.name;
        // The window is full screen when its bounds lie within 4 points of any flipped screen
        // frame.
        ghost.isFullScreen = std::any_of(screenFrames.begin(), screenFrames.end(), near(b, 4.0));
        ghosts.push_back(std::move(ghost));
    }
    return ghosts;
}

}  // namespace nestora
