// Wires the session to the interface implementations and the session's notifications to the
// workspace's subscribers.
#include "platform/x11/X11Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11SyntheticInput.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"

namespace nestora::x11 {

// Owns every backend object. Members are destroyed in reverse order of declaration, so the
// interface objects built on the session go before the session itself.
struct X11Desktop::Impl {
    std::unique_ptr<Session> session;
    std::unique_ptr<X11Accessibility> accessibility;
    std::unique_ptr<X11WindowServer> windowServer;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<X11Screens> screens;
    X11Permissions permissions;
    std::unique_ptr<X11ScreenCapture> capture;
    std::unique_ptr<X11SyntheticInput> input;
    xcb_atom_t motifHints = XCB_ATOM_NONE;  // interned on first use
    // _MOTIF_WM_HINTS of our windows as they were before the first border-only request.
    std::map<std::uint32_t, std::vector<std::uint32_t>> ownMotifHints;
};

std::unique_ptr<X11Desktop> X11Desktop::connect(const char* display, MainQueue& queue,
                                                std::string* error) {
    std::unique_ptr<Session> session = Session::connect(display, error);
    if (!session)
        return nullptr;
    std::unique_ptr<X11Desktop> d(new X11Desktop());
    d->impl_ = std::make_unique<Impl>();
    Impl& i = *d->impl_;
    i.session = std::move(session);
    Session& s = *i.session;
    i.accessibility = std::make_unique<X11Accessibility>(s);
    i.windowServer = std::make_unique<X11WindowServer>(s);
    i.workspace = std::make_unique<X11Workspace>(s, queue);
    i.screens = std::make_unique<X11Screens>(s);
    // Only the display name is passed, not the session, so capture runs on a connection of its own
    // (see its ensureConnected).
    i.capture = std::make_unique<X11ScreenCapture>(s.displayName());
    i.input = std::make_unique<X11SyntheticInput>(s);
    X11Workspace* ws = i.workspace.get();
    // The three callbacks forward activation, process end and screen changes to the workspace.
    // They hold a raw pointer to it, and the destructor clears them before that pointer can
    // dangle.
    s.setListener({[ws](Pid pid) { ws->applicationActivated(pid); },
                   [ws](Pid pid) { ws->processEnded(pid); }, [ws] { ws->screensChanged(); }});
    return d;
}

// The listener is cleared before impl_ goes. workspace is destroyed before session, so a
// notification raised while the session tears down would otherwise call into a destroyed
// workspace.
X11Desktop::~X11Desktop() {
    if (impl_ && impl_->session)
        impl_->session->setListener({});
}

Accessibility& X11Desktop::accessibility() {
    return *impl_->accessibility;
}
WindowServer& X11Desktop::windowServer() {
    return *impl_->windowServer;
}
Workspace& X11Desktop::workspace() {
    return *impl_->workspace;
}
Screens& X11Desktop::screens() {
    return *impl_->screens;
}
Permissions& X11Desktop::permissions() {
    return impl_->permissions;
}
ScreenCapture& X11Desktop::screenCapture() {
    return *impl_->capture;
}
SyntheticInput& X11Desktop::syntheticInput() {
    return *impl_->input;
}

int X11Desktop::fileDescriptor() const {
    return impl_->session->fileDescriptor();
}
bool X11Desktop::processPendingEvents() {
    return impl_->session->processPendingEvents();
}
void X11Desktop::flush() {
    impl_->session->flush();
}
void X11Desktop::sync() {
    impl_->session->sync();
}
bool X11Desktop::waitUntil(const std::function<bool()>& pred, double seconds) {
    return impl_->session->waitUntil(pred, seconds);
}
void X11Desktop::setUnexpectedErrorHandler(std::function<void(const std::string&)> handler) {
    impl_->session->setUnexpectedErrorHandler(std::move(handler));
}
std::uint64_t X11Desktop::roundTrips() const {
    return impl_->session->roundTrips();
}

// Absent until the session holds a record for the window and that record has geometry.
std::optional<Rect> X11Desktop::frameOfWindow(std::uint32_t window) const {
    const WindowRecord* w = impl_->session->window(window);
    if (!w || !w->haveGeometry)
        return std::nullopt;
    return impl_->session->outerFrameAX(*w);
}

// Raising window and then above leaves above on top with window directly beneath it. For example,
// with stack A, B, C (C topmost), orderBelow(A, B) gives C, A, B.
void X11Desktop::orderBelow(std::uint32_t window, std::uint32_t above) {
    impl_->session->raise(window);
    impl_->session->raise(above);
}

// Reads the session's cache only. setBorderOnly polls this to see the window manager's new extents
// arrive.
std::optional<FrameExtents> X11Desktop::frameExtentsOfWindow(std::uint32_t window) const {
    const WindowRecord* w = impl_->session->window(window);
    if (!w)
        return std::nullopt;
    return w->extents;
}

namespace {

// The _MOTIF_WM_HINTS fields the window managers read: flags, functions, decorations, input
// mode, status.
constexpr std::uint32_t motifHintsLongs = 5;
// Bit in the flags field that tells the window manager to read the decorations field.
constexpr std::uint32_t motifFlagDecorations = 1u << 1;
// Decorations value asking for the border alone, with no title bar or other parts.
constexpr std::uint32_t motifDecorBorder = 1u << 1;

// Deleter for xcb replies, which must be released with free.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

// Records the window's own hints on the first border-only request. That record stays unchanged
// until the decorations are restored, so repeated border-only calls build on the original hints,
// not on the hints written last time. Returns false for window 0 or when the atom cannot be
// interned.
bool X11Desktop::setBorderOnly(std::uint32_t window, bool borderOnly) {
    Session& s = *impl_->session;
    xcb_connection_t* c = s.connection();
    if (window == 0)
        return false;
    // Interned once and reused. A failed intern returns false and leaves motifHints empty, so a
    // later call tries again.
    if (impl_->motifHints == XCB_ATOM_NONE) {
        constexpr char name[] = "_MOTIF_WM_HINTS";
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
        if (!r)
            return false;
        impl_->motifHints = r->atom;
    }
    const xcb_atom_t atom = impl_->motifHints;

    auto saved = impl_->ownMotifHints.find(window);
    if (saved == impl_->ownMotifHints.end()) {
        if (!borderOnly)
            return true;  // never changed: the window still has what it asked for
        std::vector<std::uint32_t> original;
        xcb_generic_error_t* error = nullptr;
        // Reads at most motifHintsLongs 32-bit units of any type. A missing property, or one not
        // in format 32, records an empty list, which restoring later turns into deleting the
        // property.
        std::unique_ptr<xcb_get_property_reply_t, FreeReply> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, motifHintsLongs),
            &error));
        // The error is discarded; any failure counts as the window having no hints.
        std::free(error);
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
            const int n = xcb_get_property_value_length(r.get()) / 4;
            // n counts whole 32-bit values in the reply and is capped at five, so a longer
            // property is cut short.
            original.assign(v, v + std::min<int>(n, motifHintsLongs));
        }
        saved = impl_->ownMotifHints.emplace(window, std::move(original)).first;
    }

    // Taken before the write so the wait below can tell the window manager's new extents from the
    // old ones.
    const std::optional<FrameExtents> before = frameExtentsOfWindow(window);
    if (borderOnly) {
        std::vector<std::uint32_t> hints = saved->second;
        // Pads to five fields with zeros. For example, an empty record becomes {2, 0, 2, 0, 0}:
        // the decorations flag is set and only the border is asked for. Other flag bits and the
        // functions and input fields keep the window's values.
        hints.resize(motifHintsLongs, 0);
        hints[0] |= motifFlagDecorations;
        hints[2] = motifDecorBorder;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, motifHintsLongs,
                            hints.data());
    } else {
        const std::vector<std::uint32_t>& hints = saved->second;
        if (hints.empty()) {
            xcb_delete_property(c, window, atom);
        } else {
            // Writes back exactly the saved values, with their original count.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, atom, 32,
                                static_cast<std::uint32_t>(hints.size()), hints.data());
        }
        // Dropping the record makes the next border-only request read the window's hints afresh.
        impl_->ownMotifHints.erase(saved);
    }
    // Flushed so the window manager sees the change before waitUntil starts processing events.
    s.flush();
    // Taking the title bar away or giving it back always changes the extents; the window
    // manager sets them while it applies the new decorations.
    return s.waitUntil(
        [&] {
            const std::optional<FrameExtents> now = frameExtentsOfWindow(window);
            // Extents that were absent before count as different from any extents that arrive.
            // Unchanged or still unknown extents keep the wait going, for up to 0.25 s.
            return now && now != before;
        },
        0.25);
}

}  // namespace nestora::x11
