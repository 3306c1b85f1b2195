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
    std::vector<WindowInfo> out;
    if (!visitWindows(options, [&out](const WindowInfo& info) {
            out.push_back(info);
            return true;
        })) {
        return std::nullopt;
    }
    return out;
}

bool X11WindowServer::visitWindows(std::uint32_t options,
                                   const std::function<bool(const WindowInfo&)>& visit) {
    if (session_.broken())
        return false;
    // One entry, refilled for each window: a search that stops early allocates nothing beyond
    // the titles it was shown.
    WindowInfo info;
    session_.visitFrontToBack([&](const WindowRecord& w) {
        bool desktopElement = w.type == WindowType::desktop;
        if ((options & windowlist::excludeDesktopElements) && desktopElement)
            return true;
        bool onScreen = session_.isViewable(w);
        if ((options & windowlist::onScreenOnly) && !onScreen)
            return true;
        info.number = w.id;
        info.layer = desktopElement               ? desktopLayer
                     : w.type == WindowType::dock ? dockLayer
                     : w.above                    ? floatingLayer
                                                  : 0;
        info.ownerPid.reset();
        if (w.pid() > 0)
            info.ownerPid = w.pid();
        info.bounds.reset();
        if (w.haveGeometry)
            info.bounds = session_.outerFrameAX(w);
        info.onScreen = onScreen;
        // Assigned into the string already there, which keeps its buffer.
        if (!info.name)
            info.name.emplace();
        if (w.netName) {
            info.name->assign(*w.netName);
        } else if (w.wmName) {
            info.name->assign(*w.wmName);
        } else {
            info.name->clear();
        }
        return visit(info);
    });
    return true;
}

}  // namespace nestora::x11
