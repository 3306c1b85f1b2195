// The main screen is the one holding the active window's centre, else the primary.
#include "platform/x11/X11Screens.h"

#include "platform/x11/X11Session.h"

namespace nestora::x11 {

std::vector<Screen> X11Screens::screens() {
    return session_.screens();
}

std::optional<Screen> X11Screens::mainScreen() {
    std::vector<Screen> all = session_.screens();
    if (all.empty())
        return std::nullopt;
    const WindowRecord* w = session_.window(session_.activeWindow());
    if (w && w->haveGeometry) {
        Point centre{w->outer.midX(), w->outer.midY()};
        const auto& mons = session_.monitors();
        for (std::size_t i = 0; i < mons.size() && i < all.size(); ++i) {
            if (mons[i].frame.contains(centre))
                return all[i];
        }
    }
    return all.front();
}

}  // namespace nestora::x11
