// Window images from Composite named pixmaps: the whole outer frame, read with GetImage and
// scaled down by area averaging. An unmapped window has no image.
#include "platform/x11/X11ScreenCapture.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb_aux.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/x11/X11Decode.h"

namespace nestora::x11 {

namespace {
// Releases an xcb reply with free. Holding replies in Reply frees them on every return path.
template <typename T>
struct Freer {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freer<T>>;

// Interns name on the given connection and returns XCB_NONE when no reply comes.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}
}  // namespace

X11ScreenCapture::~X11ScreenCapture() {
    if (conn_)
        xcb_disconnect(conn_);
}

// Reuses the connection while it has no error. Otherwise it drops it and connects again, then
// interns the atoms, enables redirection and reads the primary monitor's origin anew, because all
// of these belong to one connection. A failed connect leaves conn_ set, so the next call
// disconnects it before retrying.
bool X11ScreenCapture::ensureConnected() {
    if (conn_ && !xcb_connection_has_error(conn_))
        return true;
    if (conn_)
        xcb_disconnect(conn_);
    int screenNumber = 0;
    // An empty display name passes null, which xcb reads as $DISPLAY.
    conn_ = xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screenNumber);
    if (xcb_connection_has_error(conn_))
        return false;
    xcb_screen_t* screen = xcb_aux_get_screen(conn_, screenNumber);
    if (!screen)
        return false;
    root_ = screen->root;
    stackingAtom_ = intern(conn_, "_NET_CLIENT_LIST_STACKING");
    extentsAtom_ = intern(conn_, "_NET_FRAME_EXTENTS");
    const xcb_query_extension_reply_t* comp = xcb_get_extension_data(conn_, &xcb_composite_id);
    if (comp && comp->present) {
        Reply<xcb_composite_query_version_reply_t> v(xcb_composite_query_version_reply(
            conn_, xcb_composite_query_version(conn_, 0, 2), nullptr));
        // NameWindowPixmap needs Composite 0.2; capture refuses to work without it.
        composite_ = v && (v->major_version > 0 || v->minor_version >= 2);
        // Automatic redirection keeps every window's contents in a pixmap we can name. Other
        // clients may redirect automatically as well; only a manual one is exclusive.
        if (composite_) {
            xcb_composite_redirect_subwindows(conn_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        }
    }
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(conn_, &xcb_res_id);
    if (res && res->present) {
        Reply<xcb_res_query_version_reply_t> v(
            xcb_res_query_version_reply(conn_, xcb_res_query_version(conn_, 1, 2), nullptr));
        // QueryClientIds needs Res 1.2; without it, windows get no owner pid.
        haveRes_ = v && (v->server_major > 1 || v->server_minor >= 2);
    }
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(conn_, &xcb_randr_id);
    if (randr && randr->present) {
        // RandR wants the version query before GetMonitors, which needs version 1.5.
        Reply<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
        Reply<xcb_randr_get_monitors_reply_t> m(
            xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
        if (m) {
            for (auto i = xcb_randr_get_monitors_monitors_iterator(m.get()); i.rem;
                 xcb_randr_monitor_info_next(&i)) {
                // Frames are reported relative to the primary monitor's top-left corner. With no
                // primary monitor, the previous origin stays.
                if (i.data->primary) {
                    originX_ = i.data->x;
                    originY_ = i.data->y;
                }
            }
        }
    }
    // Discards errors queued by the setup requests.
    drainErrors();
    return true;
}

// Replies fetched with a null error pointer leave their errors in the event queue. Freeing them
// here, until the queue is empty, keeps it from growing.
void X11ScreenCapture::drainErrors() {
    // Errors on this connection concern windows that went away; nothing else listens here.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_))
        std::free(ev);
}

// Climbs parents with one QueryTree round trip each, up to 8 levels, to the window directly under
// the root. A failed query gives XCB_NONE. A chain deeper than 8 levels returns the ancestor
// reached.
xcb_window_t X11ScreenCapture::rootChildOf(xcb_window_t window) {
    for (int depth = 0; depth < 8; ++depth) {
        Reply<xcb_query_tree_reply_t> r(
            xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr));
        if (!r)
            return XCB_NONE;
        if (r->parent == root_ || r->parent == XCB_NONE)
            return window;
        window = r->parent;
    }
    return window;
}

// All requests are sent first and their replies collected afterwards, so the whole list costs
// about one round trip instead of one per window.
std::optional<std::vector<ShareableWindow>> X11ScreenCapture::shareableWindows() {
    std::lock_guard lock(mutex_);
    if (!ensureConnected())
        return std::nullopt;
    Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, root_, stackingAtom_, XCB_ATOM_WINDOW, 0, maxListItems),
        nullptr));
    if (!list)
        return std::nullopt;
    PropertyBytes p{list->type,
                    list->format,
                    {static_cast<const std::uint8_t*>(xcb_get_property_value(list.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(list.get()))}};
    std::vector<std::uint32_t> ids = decodeList32(p);
    struct Pending {
        xcb_window_t id;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t extents;
        xcb_res_query_client_ids_cookie_t res;
    };
    std::vector<Pending> pending;
    // _NET_CLIENT_LIST_STACKING runs from bottom to top, so walking it backwards yields the
    // topmost window first.
    for (auto i = ids.rbegin(); i != ids.rend(); ++i) {
        xcb_res_client_id_spec_t spec{*i, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        // Without Res the cookie is zero, and no reply is read for it.
        pending.push_back({*i, xcb_get_geometry(conn_, *i),
                           xcb_translate_coordinates(conn_, *i, root_, 0, 0),
                           xcb_get_property(conn_, 0, *i, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4),
                           haveRes_ ? xcb_res_query_client_ids(conn_, 1, &spec)
                                    : xcb_res_query_client_ids_cookie_t{0}});
    }
    std::vector<ShareableWindow> out;
    for (const Pending& q : pending) {
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn_, q.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> t(
            xcb_translate_coordinates_reply(conn_, q.origin, nullptr));
        Reply<xcb_get_property_reply_t> e(xcb_get_property_reply(conn_, q.extents, nullptr));
        Reply<xcb_res_query_client_ids_reply_t> r(
            haveRes_ ? xcb_res_query_client_ids_reply(conn_, q.res, nullptr) : nullptr);
        // A window that vanished fails its geometry or translation and is left out; its other
        // replies are still freed.
        if (!g || !t)
            continue;
        FrameExtents ext;
        if (e) {
            PropertyBytes ep{e->type,
                             e->format,
                             {static_cast<const std::uint8_t*>(xcb_get_property_value(e.get())),
                              static_cast<std::size_t>(xcb_get_property_value_length(e.get()))}};
            ext = decodeFrameExtents(ep).value_or(FrameExtents{});
        }
        ShareableWindow w;
        w.number = q.id;
        // The frame grows the client area by the extents and shifts it by the primary origin. For
        // example, client origin (100, 50), size 800 × 600, extents left 2, right 2, top 30,
        // bottom 2 and origin (0, 0) give (98, 20, 804, 632). Without extents the frame is the
        // client area alone.
        w.frame = {t->dst_x - ext.left - originX_, t->dst_y - ext.top - originY_,
                   static_cast<double>(g->width + ext.left + ext.right),
                   static_cast<double>(g->height + ext.top + ext.bottom)};
        if (r) {
            for (auto i = xcb_res_query_client_ids_ids_iterator(r.get()); i.rem;
                 xcb_res_client_id_value_next(&i)) {
                if ((i.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(i.data) >= 1) {
                    std::uint32_t pid = xcb_res_client_id_value_value(i.data)[0];
                    // Pids outside 1 to 4194304 are ignored. When several entries match, the last
                    // valid one wins.
                    if (pid > 0 && pid <= 4 * 1024 * 1024)
                        w.ownerPid = static_cast<Pid>(pid);
                }
            }
        }
        out.push_back(w);
    }
    // Frees the errors from windows that went away between reading the list and the queries.
    drainErrors();
    return out;
}

std::optional<Image> X11ScreenCapture::capture(std::uint32_t windowNumber, int pixelWidth,
                                               int pixelHeight) {
    std::lock_guard lock(mutex_);
    // Needs Composite, because the image comes from the window's named pixmap.
    if (!ensureConnected() || !composite_)
        return std::nullopt;
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    // Captures the frame under the root, so the image includes the window manager's decorations.
    xcb_window_t frame = rootChildOf(windowNumber);
    if (!frame) {
        drainErrors();
        return std::nullopt;
    }
    Reply<xcb_get_window_attributes_reply_t> attr(
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, frame), nullptr));
    // Unmapped windows, and windows with an unmapped ancestor, are not viewable and give no image.
    if (!attr || attr->map_state != XCB_MAP_STATE_VIEWABLE) {
        drainErrors();
        return std::nullopt;
    }
    xcb_pixmap_t pixmap = xcb_generate_id(conn_);
    xcb_generic_error_t* err =
        xcb_request_check(conn_, xcb_composite_name_window_pixmap_checked(conn_, frame, pixmap));
    if (err) {
        std::free(err);
        return std::nullopt;
    }
    std::optional<Image> out;
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, pixmap), nullptr));
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    // scaleZPixmap reads little-endian 32-bit pixels, so other byte orders and depths are refused.
    // Depth 32 marks an alpha channel.
    if (g && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
        (g->depth == 24 || g->depth == 32)) {
        Reply<xcb_get_image_reply_t> img(xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, g->width, g->height, ~0u),
            nullptr));
        if (img && g->height > 0) {
            auto length = static_cast<std::size_t>(xcb_get_image_data_length(img.get()));
            // Row stride comes from the data length. For example, 100 × 50 at 32 bits per pixel
            // gives 20000 bytes, so 400 per line. scaleZPixmap rejects sizes that do not fit.
            int bytesPerLine = static_cast<int>(length / g->height);
            out = scaleZPixmap({xcb_get_image_data(img.get()), length}, g->width, g->height,
                               bytesPerLine, g->depth == 32, pixelWidth, pixelHeight);
        }
    }
    // FreePixmap expects no reply, so the flush is what sends it rather than leaving it in xcb's
    // buffer.
    xcb_free_pixmap(conn_, pixmap);
    xcb_flush(conn_);
    drainErrors();
    return out;
}

}  // namespace nestora::x11
