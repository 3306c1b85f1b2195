// Window list entries from the cache. Layers follow the ordinary levels: 0 for normal, dialog and
// utility windows, the floating level for keep-above windows, the dock level for docks.
#include "platform/x11/X11WindowServer.h"

#include "platform/x11/X11Session.h"

namespace nestora::x11 {

namespace {
constexpr std::int64_t floatingLayer = 3;
constexpr std::int64_t dockLayer = 20;
constexpr std::int64_t desktopLayer = -2147483603;
}  // namespace

std::optional<std::vector<WindowInfo>> X11WindowServer::windowList(std::uint32_t options) {
    if (session_.broken())
        return std::nullopt;
    std::vector<WindowInfo> out;
    std::vector<const WindowRecord*> all = session_.stacking();
    for (auto i = all.rbegin(); i != all.rend(); ++i) {
        const WindowRecord& w = **i;
        bool desktopElement = w.type == WindowType::desktop;
        if ((options & windowlist::excludeDesktopElements) && desktopElement)
            continue;
        bool onScreen = session_.isViewable(w);
        if ((options & windowlist::onScreenOnly) && !onScreen)
            continue;
        WindowInfo info;
        info.number = w.id;
        info.layer = desktopElement               ? desktopLayer
                     : w.type == WindowType::dock ? dockLayer
                     : w.above                    ? floatingLayer
                                                  : 0;
        if (w.pid() > 0)
            info.ownerPid = w.pid();
        if (w.haveGeometry)
            info.bounds = session_.outerFrameAX(w);
        info.onScreen = onScreen;
        info.name = w.title();
        out.push_back(std::move(info));
    }
    return out;
}

}  // namespace nestora::x11
