// The session: connection set-up, the window cache and its event handling, and the requests to
// the window manager. Requests are unchecked; their errors come back as events and are expected
// on other clients' windows, which may vanish at any moment.
#include "platform/x11/X11Session.h"

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb_aux.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace nestora::x11 {

namespace {

// Atom indices; names below in the same order.
enum A : std::size_t {
    UTF8_STRING,
    COMPOUND_TEXT,
    WM_STATE,
    WM_CHANGE_STATE,
    NET_WM_NAME,
    NET_WM_STATE,
    NET_WM_STATE_FULLSCREEN,
    NET_WM_STATE_HIDDEN,
    NET_WM_STATE_MAXIMIZED_VERT,
    NET_WM_STATE_MAXIMIZED_HORZ,
    NET_WM_STATE_ABOVE,
    NET_WM_STATE_BELOW,
    NET_WM_STATE_STICKY,
    NET_WM_DESKTOP,
    NET_WM_ALLOWED_ACTIONS,
    NET_WM_ACTION_MOVE,
    NET_WM_ACTION_RESIZE,
    NET_WM_ACTION_FULLSCREEN,
    NET_WM_ACTION_MINIMIZE,
    NET_WM_PID,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_UTILITY,
    NET_WM_WINDOW_TYPE_DOCK,
    NET_WM_WINDOW_TYPE_DESKTOP,
    NET_WM_WINDOW_TYPE_SPLASH,
    NET_WM_WINDOW_TYPE_TOOLBAR,
    NET_WM_WINDOW_TYPE_MENU,
    NET_FRAME_EXTENTS,
    NET_WM_ICON,
    NET_CLIENT_LIST,
    NET_CLIENT_LIST_STACKING,
    NET_ACTIVE_WINDOW,
    NET_CURRENT_DESKTOP,
    NET_WORKAREA,
    NET_MOVERESIZE_WINDOW,
    NET_RESTACK_WINDOW,
    NESTORA_TIMESTAMP,
    atomCount
};

constexpr const char* atomNames[atomCount] = {
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "_NET_WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_DESKTOP",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_MOVE",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_ICON",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_WORKAREA",
    "_NET_MOVERESIZE_WINDOW",
    "_NET_RESTACK_WINDOW",
    "_NESTORA_TIMESTAMP",
};

// How much of a property one read may bring back, in 32-bit units.
constexpr std::uint32_t propertyLongs = 16 * 1024;
constexpr std::uint32_t iconLongs = 1024 * 1024;
// How long a read waits for the geometry of the last write.
constexpr double writeDeadline = 0.1;
// Client messages to the window manager go to the root with these.
constexpr std::uint32_t redirectMask =
    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
// Client message source indication: a pager (direct user action, honoured at once).
constexpr std::uint32_t sourcePager = 2;
constexpr std::uint32_t iconicState = 3;
constexpr int maxFrameDepth = 8;

// Nearest integer, halves away from zero, within the protocol's reach; on every write, so without
// a call into libm.
std::int32_t roundSide(double v) {
    if (!(v > -100000.0))  // NaN too
        return v != v ? 0 : -100000;
    if (v > 100000.0)
        return 100000;
    auto t = static_cast<std::int32_t>(v);  // towards zero
    const double rest = v - t;              // exact at this magnitude
    if (rest >= 0.5)
        ++t;
    else if (rest <= -0.5)
        --t;
    return t;
}

bool sequenceAtLeast(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b) >= 0;
}

template <typename T>
struct Freer {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freer<T>>;

}  // namespace

struct Session::AtomTable {
    xcb_atom_t a[atomCount] = {};
    xcb_atom_t operator[](A i) const { return a[i]; }
};

struct Session::Fetch {
    enum class Kind { property, attributes, tree, geometry, clientSize, resIds, monitors } kind;
    xcb_window_t client = 0;  // the managed window the answer is for
    xcb_window_t target = 0;  // the window asked (a frame candidate for tree and geometry)
    xcb_atom_t atom = 0;
    unsigned int sequence = 0;
    int depth = 0;
};

double Session::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<Session> Session::connect(const char* display, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Session> {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<Session> s(new Session());
    int screenNumber = 0;
    s->conn_ = xcb_connect(display, &screenNumber);
    if (!s->conn_ || xcb_connection_has_error(s->conn_)) {
        return fail("cannot connect to the X display");
    }
    const char* envDisplay = std::getenv("DISPLAY");
    s->displayName_ = display ? display : (envDisplay ? envDisplay : "");
    s->screen_ = xcb_aux_get_screen(s->conn_, screenNumber);
    if (!s->screen_)
        return fail("the X display has no such screen");
    s->root_ = s->screen_->root;
    s->writer_.emplace(s->conn_);
    xcb_connection_t* c = s->conn_;

    s->atoms_ = std::make_unique<AtomTable>();
    xcb_intern_atom_cookie_t cookies[atomCount];
    for (std::size_t i = 0; i < atomCount; ++i) {
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(atomNames[i])),
                                     atomNames[i]);
    }
    xcb_prefetch_extension_data(c, &xcb_res_id);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_test_id);
    for (std::size_t i = 0; i < atomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (!r)
            return fail("cannot intern atoms");
        s->atoms_->a[i] = r->atom;
    }
    s->roundTrips_++;

    auto present = [&](xcb_extension_t* ext) {
        const xcb_query_extension_reply_t* e = xcb_get_extension_data(c, ext);
        return e && e->present;
    };
    // Each extension must be told the version we speak before its newer requests work.
    if (present(&xcb_res_id)) {
        Reply<xcb_res_query_version_reply_t> v(
            xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
        s->haveRes_ = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    }
    if (present(&xcb_randr_id)) {
        Reply<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        s->haveRandr_ =
            v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5));
        s->randrEventBase_ = xcb_get_extension_data(c, &xcb_randr_id)->first_event;
    }
    if (present(&xcb_test_id)) {
        Reply<xcb_test_get_version_reply_t> v(
            xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr));
        s->haveXtest_ = v != nullptr;
    }
    s->roundTrips_++;

    std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                             XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, s->root_, XCB_CW_EVENT_MASK, &rootMask);
    if (s->haveRandr_) {
        xcb_randr_select_input(c, s->root_,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    s->helper_ = xcb_generate_id(c);
    std::uint32_t helperValues[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, 0, s->helper_, s->root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      helperValues);

    for (A atom : {NET_CLIENT_LIST, NET_CLIENT_LIST_STACKING, NET_ACTIVE_WINDOW,
                   NET_CURRENT_DESKTOP, NET_WORKAREA}) {
        s->queueProperty(s->root_, s->atoms_->a[atom]);
    }
    s->monitorsDirty_ = true;

    s->epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (s->epollFd_ < 0)
        return fail("cannot create an epoll descriptor");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;  // the X socket; processes use their pid
    epoll_ctl(s->epollFd_, EPOLL_CTL_ADD, xcb_get_file_descriptor(c), &ev);

    if (!s->processPendingEvents())
        return fail("the X connection broke while starting");
    return s;
}

Session::~Session() {
    for (auto& [pid, fd] : pidfds_)
        close(fd);
    if (epollFd_ >= 0)
        close(epollFd_);
    if (conn_) {
        if (!xcb_connection_has_error(conn_)) {
            sendWrites();  // merged writes still waiting must not be lost with the connection
            if (helper_)
                xcb_destroy_window(conn_, helper_);
            xcb_flush(conn_);
        }
        xcb_disconnect(conn_);
    }
}

bool Session::broken() const {
    return xcb_connection_has_error(conn_) != 0;
}

bool Session::isOurs(std::uint32_t resource) const {
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    return (resource & ~setup->resource_id_mask) == setup->resource_id_base;
}

void Session::handleError(const xcb_generic_error_t* err) {
    // Other clients' windows vanish at any time; the requests on them fail harmlessly.
    switch (err->error_code) {
        case XCB_WINDOW:
        case XCB_PIXMAP:
        case XCB_MATCH:
        case XCB_DRAWABLE:
            if (!isOurs(err->resource_id))
                return;
            break;
        default:
            break;
    }
    if (unexpectedError_) {
        unexpectedError_("X error " + std::to_string(err->error_code) + " on request " +
                         std::to_string(err->major_code) + "." + std::to_string(err->minor_code) +
                         " resource " + std::to_string(err->resource_id));
    }
}

bool Session::processPendingEvents() {
    if (broken())
        return false;
    flush();
    checkProcesses();
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            handleEvent(ev);
            std::free(ev);
        }
        if (fetches_.empty() && !monitorsDirty_)
            break;
        if (monitorsDirty_)
            refreshMonitors();
        runFetches();
        if (broken())
            return false;
    }
    checkActiveApplication();
    return !broken();
}

bool Session::waitUntil(const std::function<bool()>& pred, double seconds) {
    double deadline = now() + seconds;
    int fd = xcb_get_file_descriptor(conn_);
    for (;;) {
        if (!processPendingEvents())
            return pred();
        if (pred())
            return true;
        double left = deadline - now();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        timespec ts{static_cast<time_t>(left), static_cast<long>(std::fmod(left, 1.0) * 1e9)};
        ppoll(&p, 1, &ts, nullptr);
    }
}

void Session::queueProperty(xcb_window_t window, xcb_atom_t atom) {
    if (!fetchQueued_.insert({window, atom}).second)
        return;
    std::uint32_t longs = propertyLongs;
    xcb_get_property_cookie_t c =
        xcb_get_property(conn_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    Fetch f{Fetch::Kind::property, window, window, atom, c.sequence, 0};
    fetches_.push_back(f);
}

void Session::runFetches() {
    if (fetches_.empty())
        return;
    xcb_flush(conn_);
    roundTrips_++;
    std::vector<Fetch> batch;
    batch.swap(fetches_);
    fetchQueued_.clear();
    std::vector<xcb_window_t> resolved;
    for (const Fetch& f : batch) {
        xcb_generic_error_t* err = nullptr;
        switch (f.kind) {
            case Fetch::Kind::property: {
                Reply<xcb_get_property_reply_t> r(
                    xcb_get_property_reply(conn_, {f.sequence}, &err));
                PropertyBytes p;
                if (r) {
                    p.type = r->type;
                    p.format = r->format;
                    p.bytes = {static_cast<const std::uint8_t*>(xcb_get_property_value(r.get())),
                               static_cast<std::size_t>(
                                   std::max(0, xcb_get_property_value_length(r.get())))};
                }
                if (f.client == root_) {
                    applyRootProperty(f.atom, p);
                } else if (r) {
                    applyProperty(f.client, f.atom, p);
                }
                break;
            }
            case Fetch::Kind::attributes: {
                Reply<xcb_get_window_attributes_reply_t> r(
                    xcb_get_window_attributes_reply(conn_, {f.sequence}, &err));
                auto it = windows_.find(f.client);
                if (!r && err && err->error_code == XCB_WINDOW) {
                    // Gone before we looked: a later list names it again if the id is reused.
                    forget(f.client);
                    break;
                }
                if (r && it != windows_.end() &&
                    sequenceAtLeast(f.sequence, it->second.mapSequence)) {
                    it->second.mapped = r->map_state != XCB_MAP_STATE_UNMAPPED;
                    it->second.mapSequence = f.sequence;
                }
                break;
            }
            case Fetch::Kind::tree: {
                Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(conn_, {f.sequence}, &err));
                auto it = windows_.find(f.client);
                if (!r || it == windows_.end())
                    break;
                if (r->parent == root_ || r->parent == XCB_NONE || f.depth >= maxFrameDepth) {
                    // f.target is the root child holding the client: its geometry is the frame.
                    frameToClient_.erase(it->second.frame);
                    it->second.frame = f.target;
                    frameToClient_[f.target] = f.client;
                    auto g = xcb_get_geometry(conn_, f.target);
                    fetches_.push_back(
                        {Fetch::Kind::geometry, f.client, f.target, 0, g.sequence, 0});
                } else {
                    auto t = xcb_query_tree(conn_, r->parent);
                    fetches_.push_back(
                        {Fetch::Kind::tree, f.client, r->parent, 0, t.sequence, f.depth + 1});
                }
                break;
            }
            case Fetch::Kind::geometry: {
                Reply<xcb_get_geometry_reply_t> r(
                    xcb_get_geometry_reply(conn_, {f.sequence}, &err));
                auto it = windows_.find(f.client);
                if (!r || it == windows_.end() || it->second.frame != f.target)
                    break;
                WindowRecord& w = it->second;
                if (w.haveGeometry && !sequenceAtLeast(f.sequence, w.geometrySequence))
                    break;
                w.outer = {static_cast<double>(r->x), static_cast<double>(r->y),
                           static_cast<double>(r->width + 2 * r->border_width),
                           static_cast<double>(r->height + 2 * r->border_width)};
                w.haveGeometry = true;
                w.geometrySequence = f.sequence;
                break;
            }
            case Fetch::Kind::clientSize: {
                Reply<xcb_get_geometry_reply_t> r(
                    xcb_get_geometry_reply(conn_, {f.sequence}, &err));
                auto it = windows_.find(f.client);
                if (!r || it == windows_.end())
                    break;
                WindowRecord& w = it->second;
                if (w.haveClientSize && !sequenceAtLeast(f.sequence, w.clientSequence))
                    break;
                w.clientSize = {static_cast<double>(r->width), static_cast<double>(r->height)};
                w.haveClientSize = true;
                w.clientSequence = f.sequence;
                break;
            }
            case Fetch::Kind::resIds: {
                Reply<xcb_res_query_client_ids_reply_t> r(
                    xcb_res_query_client_ids_reply(conn_, {f.sequence}, &err));
                auto it = windows_.find(f.client);
                if (!r || it == windows_.end())
                    break;
                for (auto i = xcb_res_query_client_ids_ids_iterator(r.get()); i.rem;
                     xcb_res_client_id_value_next(&i)) {
                    if (!(i.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID))
                        continue;
                    if (xcb_res_client_id_value_value_length(i.data) < 1)
                        continue;
                    std::uint32_t pid = xcb_res_client_id_value_value(i.data)[0];
                    if (pid > 0 && pid <= 4 * 1024 * 1024) {
                        it->second.resPid = static_cast<std::int32_t>(pid);
                        watchProcess(static_cast<Pid>(pid));
                    }
                }
                break;
            }
            case Fetch::Kind::monitors: {
                Reply<xcb_randr_get_monitors_reply_t> r(
                    xcb_randr_get_monitors_reply(conn_, {f.sequence}, &err));
                std::vector<Monitor> mons;
                if (r) {
                    for (auto i = xcb_randr_get_monitors_monitors_iterator(r.get()); i.rem;
                         xcb_randr_monitor_info_next(&i)) {
                        if (i.data->width == 0 || i.data->height == 0)
                            continue;
                        Monitor m{{static_cast<double>(i.data->x), static_cast<double>(i.data->y),
                                   static_cast<double>(i.data->width),
                                   static_cast<double>(i.data->height)},
                                  i.data->primary != 0};
                        if (m.primary) {
                            mons.insert(mons.begin(), m);
                        } else {
                            mons.push_back(m);
                        }
                    }
                }
                if (mons.empty()) {
                    mons.push_back({{0, 0, static_cast<double>(screen_->width_in_pixels),
                                     static_cast<double>(screen_->height_in_pixels)},
                                    true});
                }
                bool changed = mons.size() != monitors_.size() ||
                               !std::equal(mons.begin(), mons.end(), monitors_.begin(),
                                           [](const Monitor& a, const Monitor& b) {
                                               return a.frame == b.frame && a.primary == b.primary;
                                           });
                monitors_ = std::move(mons);
                axOrigin_ = monitors_.front().frame.origin();
                updateWorkAreas();
                if (changed && listener_.screensChanged)
                    listener_.screensChanged();
                break;
            }
        }
        if (err) {
            handleError(err);
            std::free(err);
        }
    }
}

void Session::refreshMonitors() {
    monitorsDirty_ = false;
    if (haveRandr_) {
        auto c = xcb_randr_get_monitors(conn_, root_, 1);
        fetches_.push_back({Fetch::Kind::monitors, root_, root_, 0, c.sequence, 0});
    } else {
        fetches_.push_back({Fetch::Kind::monitors, root_, root_, 0, 0, 0});
    }
}

void Session::adoptWindows(const std::vector<xcb_window_t>& ids) {
    const AtomTable& a = *atoms_;
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (xcb_window_t id : ids) {
        if (id == XCB_NONE || windows_.count(id))
            continue;
        // Select first, then read: a change between the two is then never lost.
        xcb_change_window_attributes(conn_, id, XCB_CW_EVENT_MASK, &mask);
        WindowRecord& w = windows_[id];
        w.id = id;
        for (A atom : {NET_WM_NAME, NET_WM_STATE, NET_WM_DESKTOP, NET_WM_ALLOWED_ACTIONS,
                       NET_WM_PID, NET_WM_WINDOW_TYPE, NET_FRAME_EXTENTS, WM_STATE}) {
            queueProperty(id, a[atom]);
        }
        for (xcb_atom_t atom : {XCB_ATOM_WM_NAME, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WM_CLASS}) {
            queueProperty(id, atom);
        }
        auto attr = xcb_get_window_attributes(conn_, id);
        fetches_.push_back({Fetch::Kind::attributes, id, id, 0, attr.sequence, 0});
        auto tree = xcb_query_tree(conn_, id);
        fetches_.push_back({Fetch::Kind::tree, id, id, 0, tree.sequence, 0});
        auto size = xcb_get_geometry(conn_, id);
        fetches_.push_back({Fetch::Kind::clientSize, id, id, 0, size.sequence, 0});
        if (haveRes_) {
            xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            auto res = xcb_res_query_client_ids(conn_, 1, &spec);
            fetches_.push_back({Fetch::Kind::resIds, id, id, 0, res.sequence, 0});
        }
    }
}

void Session::forget(xcb_window_t id) {
    auto it = windows_.find(id);
    if (it == windows_.end())
        return;
    // A write still waiting for this window goes nowhere now.
    std::erase(outgoingWrites_, &it->second);
    if (lastRecord_ == &it->second)
        lastRecord_ = nullptr;
    frameToClient_.erase(it->second.frame);
    windows_.erase(it);
}

void Session::applyRootProperty(xcb_atom_t atom, const PropertyBytes& p) {
    const AtomTable& a = *atoms_;
    if (atom == a[NET_CLIENT_LIST]) {
        std::vector<xcb_window_t> list = decodeList32(p);
        std::set<xcb_window_t> now(list.begin(), list.end());
        std::vector<xcb_window_t> gone;
        for (auto& [id, w] : windows_) {
            if (!now.count(id))
                gone.push_back(id);
        }
        for (xcb_window_t id : gone)
            forget(id);
        clientList_ = list;
        stackingOrderDirty_ = true;
        adoptWindows(list);
    } else if (atom == a[NET_CLIENT_LIST_STACKING]) {
        stackingList_ = decodeList32(p);
        stackingOrderDirty_ = true;
    } else if (atom == a[NET_ACTIVE_WINDOW]) {
        activeWindow_ = decodeCardinal(p).value_or(0);
    } else if (atom == a[NET_CURRENT_DESKTOP]) {
        currentDesktop_ = decodeCardinal(p).value_or(0);
        updateWorkAreas();
    } else if (atom == a[NET_WORKAREA]) {
        workArea_.assign(p.bytes.begin(), p.bytes.end());
        if (p.format != 32)
            workArea_.clear();
        updateWorkAreas();
        if (listener_.screensChanged)
            listener_.screensChanged();
    }
}

void Session::applyProperty(xcb_window_t window, xcb_atom_t atom, const PropertyBytes& p) {
    auto it = windows_.find(window);
    if (it == windows_.end())
        return;
    WindowRecord& w = it->second;
    const AtomTable& a = *atoms_;
    TextAtoms text{a[UTF8_STRING], XCB_ATOM_STRING, a[COMPOUND_TEXT]};
    if (atom == a[NET_WM_NAME]) {
        w.netName = decodeText(p, text);
    } else if (atom == XCB_ATOM_WM_NAME) {
        w.wmName = decodeText(p, text);
    } else if (atom == a[NET_WM_STATE]) {
        w.fullScreen = w.hiddenState = w.maxVert = w.maxHorz = w.above = w.below = w.sticky = false;
        for (std::uint32_t s : decodeList32(p)) {
            if (s == a[NET_WM_STATE_FULLSCREEN])
                w.fullScreen = true;
            if (s == a[NET_WM_STATE_HIDDEN])
                w.hiddenState = true;
            if (s == a[NET_WM_STATE_MAXIMIZED_VERT])
                w.maxVert = true;
            if (s == a[NET_WM_STATE_MAXIMIZED_HORZ])
                w.maxHorz = true;
            if (s == a[NET_WM_STATE_ABOVE])
                w.above = true;
            if (s == a[NET_WM_STATE_BELOW])
                w.below = true;
            if (s == a[NET_WM_STATE_STICKY])
                w.sticky = true;
        }
    } else if (atom == a[NET_WM_DESKTOP]) {
        w.desktop = decodeCardinal(p);
    } else if (atom == a[NET_WM_ALLOWED_ACTIONS]) {
        w.canMove = w.canResize = w.canFullScreen = w.canMinimize = false;
        w.haveAllowedActions = p.type != XCB_NONE;
        for (std::uint32_t s : decodeList32(p)) {
            if (s == a[NET_WM_ACTION_MOVE])
                w.canMove = true;
            if (s == a[NET_WM_ACTION_RESIZE])
                w.canResize = true;
            if (s == a[NET_WM_ACTION_FULLSCREEN])
                w.canFullScreen = true;
            if (s == a[NET_WM_ACTION_MINIMIZE])
                w.canMinimize = true;
        }
    } else if (atom == XCB_ATOM_WM_NORMAL_HINTS) {
        w.hints = decodeSizeHints(p);
    } else if (atom == a[NET_WM_PID]) {
        w.netWmPid = decodePid(p);
        // Only a window X-Resource cannot attribute is trusted with its own claim.
        if (!haveRes_ && w.netWmPid)
            watchProcess(*w.netWmPid);
    } else if (atom == a[NET_WM_WINDOW_TYPE]) {
        std::vector<std::uint32_t> types = decodeList32(p);
        w.haveType = false;
        w.type = WindowType::normal;
        // The list is in order of preference: the first type we know wins.
        for (std::uint32_t t : types) {
            std::optional<WindowType> known;
            if (t == a[NET_WM_WINDOW_TYPE_NORMAL])
                known = WindowType::normal;
            if (t == a[NET_WM_WINDOW_TYPE_DIALOG])
                known = WindowType::dialog;
            if (t == a[NET_WM_WINDOW_TYPE_UTILITY] || t == a[NET_WM_WINDOW_TYPE_TOOLBAR] ||
                t == a[NET_WM_WINDOW_TYPE_MENU]) {
                known = WindowType::utility;
            }
            if (t == a[NET_WM_WINDOW_TYPE_DOCK])
                known = WindowType::dock;
            if (t == a[NET_WM_WINDOW_TYPE_DESKTOP])
                known = WindowType::desktop;
            if (t == a[NET_WM_WINDOW_TYPE_SPLASH])
                known = WindowType::splash;
            if (known) {
                w.type = *known;
                w.haveType = true;
                break;
            }
        }
        if (!w.haveType && !types.empty()) {
            w.type = WindowType::other;
            w.haveType = true;
        }
    } else if (atom == XCB_ATOM_WM_TRANSIENT_FOR) {
        w.transient = decodeCardinal(p).value_or(0) != 0;
    } else if (atom == XCB_ATOM_WM_CLASS) {
        w.wmClass = decodeWmClass(p);
    } else if (atom == a[NET_FRAME_EXTENTS]) {
        w.extents = decodeFrameExtents(p);
    } else if (atom == a[WM_STATE]) {
        w.wmState = decodeCardinal(p);
    }
}

void Session::handleEvent(xcb_generic_event_t* ev) {
    const AtomTable& a = *atoms_;
    std::uint8_t type = ev->response_type & 0x7F;
    if (type == 0) {
        handleError(reinterpret_cast<xcb_generic_error_t*>(ev));
        return;
    }
    if (haveRandr_ && type == randrEventBase_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        monitorsDirty_ = true;
        return;
    }
    if (haveRandr_ && type == randrEventBase_ + XCB_RANDR_NOTIFY) {
        monitorsDirty_ = true;
        return;
    }
    switch (type) {
        case XCB_PROPERTY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            if (e->window == helper_) {
                if (e->atom == a[NESTORA_TIMESTAMP] &&
                    sequenceAtLeast(ev->full_sequence, helperTimeSequence_)) {
                    helperTime_ = e->time;
                    helperTimeSeen_ = true;
                }
            } else if (e->window == root_) {
                for (A atom : {NET_CLIENT_LIST, NET_CLIENT_LIST_STACKING, NET_ACTIVE_WINDOW,
                               NET_CURRENT_DESKTOP, NET_WORKAREA}) {
                    if (e->atom == a[atom])
                        queueProperty(root_, e->atom);
                }
            } else if (windows_.count(e->window)) {
                static constexpr A watched[] = {
                    NET_WM_NAME, NET_WM_STATE,       NET_WM_DESKTOP,    NET_WM_ALLOWED_ACTIONS,
                    NET_WM_PID,  NET_WM_WINDOW_TYPE, NET_FRAME_EXTENTS, WM_STATE};
                bool wanted = e->atom == XCB_ATOM_WM_NAME || e->atom == XCB_ATOM_WM_NORMAL_HINTS ||
                              e->atom == XCB_ATOM_WM_TRANSIENT_FOR || e->atom == XCB_ATOM_WM_CLASS;
                for (A atom : watched)
                    wanted = wanted || e->atom == a[atom];
                if (wanted)
                    queueProperty(e->window, e->atom);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
            if (e->window == root_) {
                monitorsDirty_ = true;
                break;
            }
            // The client's own size (its decorations are the frame minus this).
            if (e->event == e->window) {
                auto c = windows_.find(e->window);
                if (c != windows_.end() &&
                    (!c->second.haveClientSize ||
                     sequenceAtLeast(ev->full_sequence, c->second.clientSequence))) {
                    c->second.clientSize = {static_cast<double>(e->width),
                                            static_cast<double>(e->height)};
                    c->second.haveClientSize = true;
                    c->second.clientSequence = ev->full_sequence;
                }
            }
            // Frames are root children: their notifications arrive through the root.
            if (e->event != root_)
                break;
            auto f = frameToClient_.find(e->window);
            if (f == frameToClient_.end())
                break;
            auto it = windows_.find(f->second);
            if (it == windows_.end())
                break;
            WindowRecord& w = it->second;
            if (w.haveGeometry && !sequenceAtLeast(ev->full_sequence, w.geometrySequence))
                break;
            w.outer = {static_cast<double>(e->x), static_cast<double>(e->y),
                       static_cast<double>(e->width + 2 * e->border_width),
                       static_cast<double>(e->height + 2 * e->border_width)};
            w.haveGeometry = true;
            w.geometrySequence = ev->full_sequence;
            if (w.expected && !w.outgoing && *w.expected == w.outer) {
                w.expected.reset();
                w.inFlight = false;
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
            auto it = windows_.find(e->window);
            if (e->event != e->window || it == windows_.end())
                break;
            if (!sequenceAtLeast(ev->full_sequence, it->second.mapSequence))
                break;
            it->second.mapped = true;
            it->second.mapSequence = ev->full_sequence;
            noteMapped(e->window, ev->full_sequence);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
            auto it = windows_.find(e->window);
            if (e->event != e->window || it == windows_.end())
                break;
            if (!sequenceAtLeast(ev->full_sequence, it->second.mapSequence))
                break;
            it->second.mapped = false;
            it->second.mapSequence = ev->full_sequence;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
            if (!windows_.count(e->window))
                break;
            forget(e->window);
            // A list read since may already name a new window that reuses this id.
            if (std::find(clientList_.begin(), clientList_.end(), e->window) != clientList_.end()) {
                queueProperty(root_, atoms_->a[NET_CLIENT_LIST]);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
            if (e->event != e->window || !windows_.count(e->window))
                break;
            auto tree = xcb_query_tree(conn_, e->window);
            fetches_.push_back({Fetch::Kind::tree, e->window, e->window, 0, tree.sequence, 0});
            break;
        }
        default:
            break;
    }
}

void Session::noteMapped(xcb_window_t id, std::uint32_t sequence) {
    const WindowRecord& w = windows_.at(id);
    Pid pid = w.pid();
    auto h = hidden_.find(pid);
    if (h == hidden_.end() || !h->second.count(id))
        return;
    auto seq = hideSequence_.find(pid);
    if (seq != hideSequence_.end() && !sequenceAtLeast(sequence, seq->second))
        return;
    // Someone else brought back a window that the hide took: the application is shown again.
    unhide(pid);
}

void Session::checkActiveApplication() {
    const WindowRecord* w = window(activeWindow_);
    if (!w || w->pid() == 0 || w->pid() == activePid_)
        return;
    activePid_ = w->pid();
    if (listener_.activeApplicationChanged)
        listener_.activeApplicationChanged(activePid_);
}

const WindowRecord* Session::window(xcb_window_t id) const {
    return const_cast<Session*>(this)->record(id);
}

WindowRecord* Session::record(xcb_window_t id) {
    // A follow write asks for the same window several times in a row (settable, frame, write).
    if (lastRecord_ && lastRecord_->id == id)
        return lastRecord_;
    auto it = windows_.find(id);
    if (it == windows_.end())
        return nullptr;
    lastRecord_ = &it->second;
    return lastRecord_;
}

const std::vector<xcb_window_t>& Session::stackingOrder() const {
    if (!stackingOrderDirty_)
        return stackingOrder_;
    // Windows the stacking list does not have yet go below the ones it orders. Both lists come
    // from the window manager and may repeat an id: the first place counts.
    std::set<xcb_window_t> ordered(stackingList_.begin(), stackingList_.end());
    std::set<xcb_window_t> seen;
    stackingOrder_.clear();
    for (xcb_window_t id : clientList_) {
        if (!ordered.count(id) && seen.insert(id).second)
            stackingOrder_.push_back(id);
    }
    for (xcb_window_t id : stackingList_) {
        if (seen.insert(id).second)
            stackingOrder_.push_back(id);
    }
    stackingOrderDirty_ = false;
    return stackingOrder_;
}

std::vector<const WindowRecord*> Session::stacking() const {
    std::vector<const WindowRecord*> out;
    const std::vector<xcb_window_t>& order = stackingOrder();
    out.reserve(order.size());
    for (xcb_window_t id : order) {
        if (const WindowRecord* w = window(id))
            out.push_back(w);
    }
    return out;
}

bool Session::isOnCurrentDesktop(const WindowRecord& w) const {
    return !w.desktop || w.onAllDesktops() || w.sticky || *w.desktop == currentDesktop_;
}

bool Session::isViewable(const WindowRecord& w) const {
    return w.mapped && isOnCurrentDesktop(w) && !w.hiddenState &&
           !(w.wmState && *w.wmState == iconicState);
}

bool Session::isMinimized(const WindowRecord& w) const {
    auto h = hidden_.find(w.pid());
    if (h != hidden_.end() && h->second.count(w.id))
        return false;
    if (w.hiddenState)
        return true;
    return w.wmState && *w.wmState == iconicState && isOnCurrentDesktop(w);
}

Rect Session::outerFrameAX(const WindowRecord& w) const {
    // In a burst of follow writes, reads and the window list agree on the geometry requested, so
    // nothing has to wait for the window manager; past the write's deadline the server wins.
    const bool predicted =
        burstDepth_ > 0 && w.expected && (w.outgoing || clock() <= w.expectedDeadline);
    const Rect& r = predicted ? *w.expected : w.outer;
    Point p = rootToAX(r.origin());
    return {p.x, p.y, r.width, r.height};
}

void Session::updateWorkAreas() {
    std::optional<Rect> work;
    if (!workArea_.empty())
        work = decodeWorkArea({XCB_ATOM_CARDINAL, 32, workArea_}, currentDesktop_);
    std::vector<Rect> out;
    for (const Monitor& m : monitors_) {
        Rect r = m.frame;
        if (work) {
            double x0 = std::max(r.x, work->x), y0 = std::max(r.y, work->y);
            double x1 = std::min(r.maxX(), work->maxX()), y1 = std::min(r.maxY(), work->maxY());
            if (x1 > x0 && y1 > y0)
                r = {x0, y0, x1 - x0, y1 - y0};
        }
        out.push_back(r);
    }
    workAreas_ = std::move(out);
}

std::vector<Screen> Session::screens() const {
    std::vector<Screen> out;
    if (monitors_.empty())
        return out;
    double primaryHeight = monitors_.front().frame.height;
    auto toAppKit = [&](const Rect& root) {
        Point p = rootToAX(root.origin());
        return Rect{p.x, primaryHeight - (p.y + root.height), root.width, root.height};
    };
    for (std::size_t i = 0; i < monitors_.size() && i < workAreas_.size(); ++i) {
        out.push_back({toAppKit(monitors_[i].frame), toAppKit(workAreas_[i])});
    }
    return out;
}

void Session::clientMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                            std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                            std::uint32_t d4) {
    // Merged geometry writes go first, so requests reach the window manager in call order.
    if (type != atoms_->a[NET_MOVERESIZE_WINDOW] && type != atoms_->a[NET_WM_STATE])
        sendWrites();
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    ev.data.data32[4] = d4;
    xcb_send_event(conn_, 0, root_, redirectMask, reinterpret_cast<const char*>(&ev));
}

void Session::settle(xcb_window_t id) {
    if (burstDepth_ > 0)
        return;  // reads in a burst see the requested geometry instead
    auto it = windows_.find(id);
    if (it == windows_.end() || !it->second.expected)
        return;
    flush();
    double left = it->second.expectedDeadline - now();
    if (left > 0) {
        waitUntil(
            [&] {
                const WindowRecord* w = window(id);
                return !w || !w->expected;
            },
            left);
    }
    it = windows_.find(id);
    if (it != windows_.end()) {
        it->second.expected.reset();
        it->second.inFlight = false;
    }
}

bool Session::leaveMaximized(xcb_window_t id) {
    const AtomTable& a = *atoms_;
    sendWrites();
    Rect maximized = windows_.at(id).outer;
    Size maximizedClient = windows_.at(id).clientSize;
    clientMessage(id, a[NET_WM_STATE], 0, a[NET_WM_STATE_MAXIMIZED_VERT],
                  a[NET_WM_STATE_MAXIMIZED_HORZ], sourcePager);
    xcb_flush(conn_);
    // The window manager redecorates the frame and gives back the earlier geometry: the frame,
    // the client and the new frame extents each arrive on their own; the decorations are known
    // once all three agree.
    waitUntil(
        [&] {
            const WindowRecord* w = window(id);
            if (!w)
                return true;
            FrameExtents e = w->extents.value_or(FrameExtents{});
            return !w->maxVert && !w->maxHorz && w->outer != maximized &&
                   w->clientSize != maximizedClient &&
                   w->outer.width - w->clientSize.width == e.left + e.right &&
                   w->outer.height - w->clientSize.height == e.top + e.bottom;
        },
        writeDeadline);
    sync();
    return window(id) != nullptr;
}

WindowRecord* Session::writableWindow(xcb_window_t id) {
    WindowRecord* found = record(id);
    if (!found)
        return nullptr;
    // A maximized window ignores moves, and its frame extents are not the ones it will have:
    // leave the maximized state first (the one write that waits, once per maximized window).
    if ((found->maxVert || found->maxHorz) && !found->fullScreen) {
        if (!leaveMaximized(id))
            return nullptr;
        found = record(id);
        if (!found)
            return nullptr;
        found->expected.reset();
        found->inFlight = false;
    }
    WindowRecord& w = *found;
    if (w.inFlight && !w.outgoing && clock() > w.expectedDeadline) {
        w.expected.reset();
        w.inFlight = false;
    }
    return &w;
}

bool Session::requestFrame(xcb_window_t id, std::optional<Point> origin, std::optional<Size> size) {
    WindowRecord* w = writableWindow(id);
    if (!w)
        return false;
    // Successive writes build on the geometry the previous ones will produce.
    const Rect& base = w->expected ? *w->expected : w->outer;
    std::int32_t x = static_cast<std::int32_t>(base.x), y = static_cast<std::int32_t>(base.y);
    std::int32_t width = static_cast<std::int32_t>(base.width);
    std::int32_t height = static_cast<std::int32_t>(base.height);
    if (origin) {
        Point r = axToRoot(*origin);
        x = roundSide(r.x);
        y = roundSide(r.y);
    }
    if (size) {
        width = roundSide(size->width);
        height = roundSide(size->height);
    }
    queueGeometry(*w, x, y, width, height);
    return true;
}

bool Session::requestFrame(xcb_window_t id, const Rect& frame) {
    WindowRecord* w = writableWindow(id);
    if (!w)
        return false;
    const Point r = axToRoot(frame.origin());
    queueGeometry(*w, roundSide(r.x), roundSide(r.y), roundSide(frame.width),
                  roundSide(frame.height));
    return true;
}

void Session::queueGeometry(WindowRecord& w, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    // The decorations' width and height, from the frame extents: they change only when the
    // window is redecorated, while the frame and the client are configured one after the other
    // (their difference is wrong in between).
    const FrameExtents ext = w.extents.value_or(FrameExtents{});
    const std::int32_t decoW = ext.left + ext.right, decoH = ext.top + ext.bottom;
    const Size client = constrainClientSize(w.hints, width - decoW, height - decoH);
    const Rect desired{static_cast<double>(x), static_cast<double>(y), client.width + decoW,
                       client.height + decoH};
    Rect predicted;
    if (w.fullScreen) {
        // The window manager keeps a full-screen window on its monitor.
        predicted = w.expected ? *w.expected : w.outer;
    } else {
        bool normal = w.type != WindowType::desktop && w.type != WindowType::dock &&
                      w.type != WindowType::splash;
        // The window manager compares with the geometry it has when it handles the request.
        const Rect& old = w.inFlight && w.sent ? *w.sent : w.outer;
        predicted = insideOnlyWorkArea(desired, workAreas_)
                        ? desired
                        : keepOnScreen(old, desired, workAreas_, normal);
    }
    // Nothing would change: no request, no wait. Only against settled geometry: while a request
    // is in flight, someone else may have moved the window since, so the request always goes.
    if (!w.inFlight && predicted == w.outer) {
        w.outgoing.reset();  // an earlier write not sent yet is undone: nothing goes
        w.expected.reset();
        return;
    }
    if (!w.outgoing)
        outgoingWrites_.push_back(&w);
    w.outgoing = Rect{desired.x, desired.y, client.width, client.height};
    w.expected = predicted;
}

void Session::sendWrites() {
    if (outgoingWrites_.empty())
        return;
    const double t = clock();
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.type = atoms_->a[NET_MOVERESIZE_WINDOW];
    // NorthWest gravity, all four fields, from a pager; x and y place the outer frame.
    ev.data.data32[0] = 1u | (0xFu << 8) | (sourcePager << 12);
    for (WindowRecord* w : outgoingWrites_) {
        if (!w->outgoing)
            continue;
        const Rect& r = *w->outgoing;
        ev.window = w->id;
        ev.data.data32[1] = static_cast<std::uint32_t>(static_cast<std::int32_t>(r.x));
        ev.data.data32[2] = static_cast<std::uint32_t>(static_cast<std::int32_t>(r.y));
        ev.data.data32[3] = static_cast<std::uint32_t>(r.width);
        ev.data.data32[4] = static_cast<std::uint32_t>(r.height);
        writer_->sendEvent(root_, redirectMask, &ev);
        w->outgoing.reset();
        w->inFlight = true;
        w->sent = w->expected;
        w->expectedDeadline = t + writeDeadline;
    }
    outgoingWrites_.clear();
    writer_->write();
}

void Session::flush() {
    sendWrites();
    xcb_flush(conn_);
}

void Session::setFullScreen(xcb_window_t id, bool on) {
    const AtomTable& a = *atoms_;
    sendWrites();
    if (auto it = windows_.find(id); it != windows_.end()) {
        it->second.expected.reset();
        it->second.inFlight = false;
    }
    clientMessage(id, a[NET_WM_STATE], on ? 1 : 0, a[NET_WM_STATE_FULLSCREEN], 0, sourcePager);
    xcb_flush(conn_);
}

void Session::iconify(xcb_window_t id) {
    clientMessage(id, atoms_->a[WM_CHANGE_STATE], iconicState, 0);
    xcb_flush(conn_);
}

void Session::deiconify(xcb_window_t id) {
    activate(id);
}

void Session::raise(xcb_window_t id) {
    const WindowRecord* w = window(id);
    if (!w)
        return;
    const AtomTable& a = *atoms_;
    if (!isOnCurrentDesktop(*w)) {
        clientMessage(id, a[NET_WM_DESKTOP], currentDesktop_, sourcePager);
    }
    // The window manager ignores a sibling here, so this is simply "to the top".
    clientMessage(id, a[NET_RESTACK_WINDOW], sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE);
    xcb_flush(conn_);
    lastRaised_[w->pid()] = id;
}

void Session::activate(xcb_window_t id) {
    const WindowRecord* w = window(id);
    if (!w)
        return;
    const AtomTable& a = *atoms_;
    // The window manager does not activate across desktops: bring the window here first.
    if (!isOnCurrentDesktop(*w)) {
        clientMessage(id, a[NET_WM_DESKTOP], currentDesktop_, sourcePager);
    }
    Pid pid = w->pid();
    xcb_timestamp_t time = serverTime();
    clientMessage(id, a[NET_ACTIVE_WINDOW], sourcePager, time, activeWindow_);
    xcb_flush(conn_);
    lastRaised_[pid] = id;
}

xcb_timestamp_t Session::serverTime() {
    // A zero-length append changes nothing but makes the server stamp a PropertyNotify.
    auto c = xcb_change_property(conn_, XCB_PROP_MODE_APPEND, helper_, atoms_->a[NESTORA_TIMESTAMP],
                                 XCB_ATOM_INTEGER, 32, 0, nullptr);
    helperTimeSequence_ = c.sequence;
    helperTimeSeen_ = false;
    xcb_flush(conn_);
    roundTrips_++;
    waitUntil([&] { return helperTimeSeen_; }, 1.0);
    return helperTimeSeen_ ? helperTime_ : XCB_CURRENT_TIME;
}

std::vector<const WindowRecord*> Session::windowsOf(Pid pid) const {
    std::vector<const WindowRecord*> out;
    std::vector<const WindowRecord*> all = stacking();
    for (auto i = all.rbegin(); i != all.rend(); ++i) {
        if ((*i)->pid() == pid)
            out.push_back(*i);
    }
    return out;
}

void Session::sync() {
    Reply<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    roundTrips_++;
    processPendingEvents();
}

bool Session::hide(Pid pid) {
    if (pid <= 0 || processEnded(pid))
        return false;
    if (hidden_.count(pid))
        return true;
    // Which windows the user has minimized must be known as of now, not as of the last event
    // processed: the unhide must leave exactly those alone.
    sync();
    std::set<xcb_window_t> took;
    for (const WindowRecord* w : windowsOf(pid)) {
        // A window the user minimized, or one on another desktop, is not the hide's to take.
        if (isMinimized(*w) || !isOnCurrentDesktop(*w))
            continue;
        if (w->type == WindowType::dock || w->type == WindowType::desktop)
            continue;
        iconify(w->id);
        took.insert(w->id);
    }
    hidden_[pid] = std::move(took);
    // Map notifications already queued belong to before the hide.
    auto c = xcb_get_input_focus(conn_);
    hideSequence_[pid] = c.sequence;
    xcb_discard_reply(conn_, c.sequence);
    xcb_flush(conn_);
    return true;
}

bool Session::unhide(Pid pid) {
    auto it = hidden_.find(pid);
    if (it == hidden_.end())
        return false;
    std::set<xcb_window_t> took = std::move(it->second);
    hidden_.erase(it);
    hideSequence_.erase(pid);
    // Back in their stacking order, bottom first, so the top one ends up on top again.
    for (const WindowRecord* w : stacking()) {
        if (!took.count(w->id))
            continue;
        xcb_map_window(conn_, w->id);
    }
    xcb_flush(conn_);
    return true;
}

xcb_window_t Session::lastRaised(Pid pid) const {
    auto it = lastRaised_.find(pid);
    if (it == lastRaised_.end())
        return XCB_NONE;
    const WindowRecord* w = window(it->second);
    return w && w->pid() == pid ? it->second : XCB_NONE;
}

void Session::watchProcess(Pid pid) {
    if (pid <= 0 || pidfds_.count(pid) || ended_.count(pid))
        return;
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        if (errno == ESRCH)
            ended_.insert(pid);
        return;
    }
    pidfds_[pid] = fd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = static_cast<std::uint64_t>(pid);
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
}

void Session::checkProcesses() {
    if (pidfds_.empty())
        return;
    std::vector<pollfd> fds;
    std::vector<Pid> pids;
    for (auto& [pid, fd] : pidfds_) {
        fds.push_back({fd, POLLIN, 0});
        pids.push_back(pid);
    }
    if (poll(fds.data(), fds.size(), 0) <= 0)
        return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        Pid pid = pids[i];
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, fds[i].fd, nullptr);
        close(fds[i].fd);
        pidfds_.erase(pid);
        ended_.insert(pid);
        hidden_.erase(pid);
        lastRaised_.erase(pid);
        if (listener_.processEnded)
            listener_.processEnded(pid);
    }
}

bool Session::processEnded(Pid pid) const {
    if (pid <= 0 || ended_.count(pid))
        return true;
    if (pidfds_.count(pid)) {
        pollfd p{pidfds_.at(pid), POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    return kill(pid, 0) == -1 && errno == ESRCH;
}

std::optional<Image> Session::icon(xcb_window_t id) {
    if (!windows_.count(id))
        return std::nullopt;
    auto c =
        xcb_get_property(conn_, 0, id, atoms_->a[NET_WM_ICON], XCB_ATOM_CARDINAL, 0, iconLongs);
    xcb_generic_error_t* err = nullptr;
    roundTrips_++;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn_, c, &err));
    if (err) {
        handleError(err);
        std::free(err);
    }
    if (!r)
        return std::nullopt;
    PropertyBytes p{
        r->type,
        r->format,
        {static_cast<const std::uint8_t*>(xcb_get_property_value(r.get())),
         static_cast<std::size_t>(std::max(0, xcb_get_property_value_length(r.get())))}};
    return decodeIcon(p);
}

bool Session::fakePointer(int kind, Point rootPoint) {
    if (!haveXtest_)
        return false;
    auto x = static_cast<std::int16_t>(std::clamp(std::lround(rootPoint.x), -32768L, 32767L));
    auto y = static_cast<std::int16_t>(std::clamp(std::lround(rootPoint.y), -32768L, 32767L));
    xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
    if (kind == 0)
        xcb_test_fake_input(conn_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    if (kind == 1) {
        xcb_test_fake_input(conn_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    }
    xcb_flush(conn_);
    return true;
}

}  // namespace nestora::x11
