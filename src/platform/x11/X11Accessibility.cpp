// Accessibility attributes and actions mapped onto the window manager's protocols.
#include "platform/x11/X11Accessibility.h"

#include "platform/x11/X11Session.h"

namespace nestora::x11 {

namespace {

// The attribute names as views, measured once: every follow write compares against them.
constexpr std::string_view positionName = axname::position;
constexpr std::string_view sizeName = axname::size;
constexpr std::string_view minimizedName = axname::minimized;
constexpr std::string_view fullScreenName = axname::fullScreen;

// Maps the window manager's window type onto Accessibility subroles; any type without a case here
// reads as AXUnknown.
std::string subroleOf(const WindowRecord& w) {
    switch (w.type) {
        case WindowType::normal:
            // An untyped transient is a dialog by the window manager's own reading.
            return w.transient && !w.haveType ? "AXDialog" : axname::standardWindow;
        case WindowType::dialog:
            return "AXDialog";
        case WindowType::utility:
            return "AXFloatingWindow";
        default:
            return "AXUnknown";
    }
}

// Dock and desktop windows are left out of an application's window list, though elementAtPosition
// does not filter them.
bool offeredAsWindow(const WindowRecord& w) {
    return w.type != WindowType::dock && w.type != WindowType::desktop;
}

}  // namespace

// The pid serves as the element id as well, so the element can be rebuilt from the pid alone.
AXElement X11Accessibility::applicationElement(Pid pid) {
    return {AXElement::Kind::application, pid, static_cast<std::uint64_t>(pid)};
}

// Each element's id is the client window id, which copyAttribute and setAttribute cast back to
// find the window in the session.
AXElementList X11Accessibility::windowsOf(Pid pid) {
    AXElementList out;
    // A hidden application shows no windows, as it would on a desktop that hides them.
    if (session_.isHidden(pid))
        return out;
    for (const WindowRecord* w : session_.windowsOf(pid)) {
        if (offeredAsWindow(*w))
            out.push_back({AXElement::Kind::window, pid, w->id});
    }
    return out;
}

AXReadResult X11Accessibility::applicationAttribute(Pid pid, std::string_view attribute) {
    // An ended process fails every read before any attribute is matched, so even the window list
    // of a quit application reads as cannotComplete rather than as empty.
    if (session_.processEnded(pid))
        return {axerr::cannotComplete, {}};
    if (attribute == axname::windows || attribute == axname::children) {
        return {axerr::success, windowsOf(pid)};
    }
    if (attribute == axname::role)
        return {axerr::success, std::string("AXApplication")};
    // X clients have no menu bar that another process could read.
    if (attribute == axname::menuBar)
        return {axerr::noValue, {}};
    return {axerr::attributeUnsupported, {}};
}

// Application elements go to applicationAttribute. Any kind other than application or window is
// refused as invalid.
AXReadResult X11Accessibility::copyAttribute(const AXElement& element, std::string_view attribute) {
    if (element.kind == AXElement::Kind::application) {
        return applicationAttribute(element.pid, attribute);
    }
    if (element.kind != AXElement::Kind::window)
        return {axerr::invalidUIElement, {}};
    auto id = static_cast<xcb_window_t>(element.id);
    // Settling before the lookup lets a position or size read reflect a frame request just sent,
    // not the geometry cached before it.
    if (attribute == positionName || attribute == sizeName)
        session_.settle(id);
    const WindowRecord* w = session_.window(id);
    if (!w)
        return {axerr::invalidUIElement, {}};
    if (attribute == axname::role)
        return {axerr::success, std::string("AXWindow")};
    if (attribute == positionName) {
        // A window whose geometry has not arrived yet cannot report position or size, while its
        // other attributes still read.
        if (!w->haveGeometry)
            return {axerr::cannotComplete, {}};
        // Position and size both come from the same outer frame, so the two reads agree with each
        // other.
        return {axerr::success, session_.outerFrameAX(*w).origin()};
    }
    if (attribute == sizeName) {
        if (!w->haveGeometry)
            return {axerr::cannotComplete, {}};
        return {axerr::success, session_.outerFrameAX(*w).size()};
    }
    if (attribute == axname::title)
        return {axerr::success, w->title()};
    if (attribute == axname::subrole)
        return {axerr::success, subroleOf(*w)};
    if (attribute == minimizedName)
        return {axerr::success, session_.isMinimized(*w)};
    if (attribute == fullScreenName)
        return {axerr::success, w->fullScreen};
    if (attribute == axname::children)
        return {axerr::success, AXElementList{}};
    return {axerr::attributeUnsupported, {}};
}

AXError X11Accessibility::setAttribute(const AXElement& element, std::string_view attribute,
                                       const AXValue& value) {
    // Application elements have no settable attributes here.
    if (element.kind != AXElement::Kind::window)
        return axerr::attributeUnsupported;
    auto id = static_cast<xcb_window_t>(element.id);
    // Geometry first: the request finds the window itself, once, on every follow write.
    if (attribute == positionName) {
        // A wrong value type reads as illegalArgument only while the window exists; for a vanished
        // window the element error takes precedence.
        auto* p = std::get_if<Point>(&value);
        if (!p)
            return session_.window(id) ? axerr::illegalArgument : axerr::invalidUIElement;
        // Only the origin is requested and the size is left as it is; a false from requestFrame is
        // reported as an invalid element.
        return session_.requestFrame(id, *p, std::nullopt) ? axerr::success
                                                           : axerr::invalidUIElement;
    }
    if (attribute == sizeName) {
        auto* s = std::get_if<Size>(&value);
        // The negated comparisons also reject NaN, since !(NaN > 0) is true; a zero or negative
        // side is illegalArgument.
        if (!s || !(s->width > 0) || !(s->height > 0))
            return session_.window(id) ? axerr::illegalArgument : axerr::invalidUIElement;
        return session_.requestFrame(id, std::nullopt, *s) ? axerr::success
                                                           : axerr::invalidUIElement;
    }
    const WindowRecord* w = session_.window(id);
    if (!w)
        return axerr::invalidUIElement;
    if (attribute == minimizedName) {
        auto* b = std::get_if<bool>(&value);
        if (!b)
            return axerr::illegalArgument;
        // Writing the state the window already has succeeds without sending anything, so repeated
        // writes cause no extra requests.
        if (*b == session_.isMinimized(*w))
            return axerr::success;
        if (*b) {
            session_.iconify(id);
        } else {
            session_.deiconify(id);
        }
        return axerr::success;
    }
    if (attribute == fullScreenName) {
        auto* b = std::get_if<bool>(&value);
        if (!b)
            return axerr::illegalArgument;
        if (*b == w->fullScreen)
            return axerr::success;
        // Entering full screen is refused only when the window has published its allowed actions
        // and full screen is not among them; without that list the request is tried. Leaving is
        // never refused here.
        if (*b && w->haveAllowedActions && !w->canFullScreen)
            return axerr::cannotComplete;
        session_.setFullScreen(id, *b);
        return axerr::success;
    }
    return axerr::attributeUnsupported;
}

AXSettableResult X11Accessibility::isAttributeSettable(const AXElement& element,
                                                       std::string_view attribute) {
    if (element.kind != AXElement::Kind::window)
        return {axerr::success, false};
    const WindowRecord* w = session_.window(static_cast<xcb_window_t>(element.id));
    if (!w)
        return {axerr::invalidUIElement, false};
    if (attribute == positionName)
        return {axerr::success, w->canMove};
    if (attribute == sizeName) {
        const SizeHints& h = w->hints;
        // Equal minimum and maximum in both directions pin the size: min 400x300 with max 400x300
        // makes size unsettable even when the window allows resizing.
        bool fixed = h.minWidth && h.maxWidth && *h.minWidth == *h.maxWidth && h.minHeight &&
                     h.maxHeight && *h.minHeight == *h.maxHeight;
        return {axerr::success, w->canResize && !fixed};
    }
    if (attribute == fullScreenName)
        return {axerr::success, w->canFullScreen};
    if (attribute == minimizedName)
        return {axerr::success, w->canMinimize};
    return {axerr::success, false};
}

AXError X11Accessibility::performAction(const AXElement& element, std::string_view action) {
    if (element.kind != AXElement::Kind::window)
        return axerr::actionUnsupported;
    auto id = static_cast<xcb_window_t>(element.id);
    if (!session_.window(id))
        return axerr::invalidUIElement;
    if (action == axname::raiseAction) {
        session_.raise(id);
        return axerr::success;
    }
    return axerr::actionUnsupported;
}

// Always true on this platform; the prompt flag is ignored.
bool X11Accessibility::isProcessTrusted(bool) {
    return true;
}

AXReadResult X11Accessibility::elementAtPosition(Point point) {
    // Window outer rectangles are tested in root coordinates, so the AX point is converted first.
    Point root = session_.axToRoot(point);
    std::vector<const WindowRecord*> all = session_.stacking();
    // Walks the stacking list from its end, so the last viewable window in that list that contains
    // the point wins; nothing found reads as noValue.
    for (auto i = all.rbegin(); i != all.rend(); ++i) {
        const WindowRecord& w = **i;
        if (session_.isViewable(w) && w.haveGeometry && w.outer.contains(root)) {
            return {axerr::success, AXElement{AXElement::Kind::window, w.pid(), w.id}};
        }
    }
    return {axerr::noValue, {}};
}

std::optional<Rect> X11Accessibility::copyFrame(const AXElement& window) {
    if (window.kind != AXElement::Kind::window)
        return std::nullopt;
    auto id = static_cast<xcb_window_t>(window.id);
    // Settles first, as copyAttribute does for position and size, so the frame includes any write
    // still in flight.
    session_.settle(id);
    const WindowRecord* w = session_.window(id);
    if (!w || !w->haveGeometry)
        return std::nullopt;
    return session_.outerFrameAX(*w);
}

std::pair<AXError, AXError> X11Accessibility::setSizeAndPosition(const AXElement& window,
                                                                 const Rect& frame) {
    // Both go out as one request anyway; anything unusual takes the two single writes.
    if (window.kind != AXElement::Kind::window || !(frame.width > 0) || !(frame.height > 0))
        return Accessibility::setSizeAndPosition(window, frame);
    // One request carries both origin and size, so the same result is reported for both halves of
    // the pair.
    AXError e = session_.requestFrame(static_cast<xcb_window_t>(window.id), frame)
                    ? axerr::success
                    : axerr::invalidUIElement;
    return {e, e};
}

void X11Accessibility::beginWriteBurst() {
    session_.beginWriteBurst();
}

void X11Accessibility::endWriteBurst() {
    session_.endWriteBurst();
}

}  // namespace nestora::x11
