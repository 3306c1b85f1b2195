// The X11 backend's core: one xcb connection, its atoms, and an event-driven cache of every
// window the window manager manages, plus the requests that drive those windows through the
// window manager. Every platform interface of this backend is a thin view over one session.
// Reads come from the cache; events keep it current; a read that follows a write on the same
// window waits (briefly, under a deadline) for the geometry the window manager will apply.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AXTypes.h"
#include "platform/Screens.h"
#include "platform/x11/X11Decode.h"
#include "platform/x11/X11RequestWriter.h"

namespace nestora::x11 {

enum class WindowType : std::uint8_t { normal, dialog, utility, dock, desktop, splash, other };

// What the cache knows of one managed client window. The fields every geometry write and read
// touches come first, so a burst over many windows touches few cache lines of each.
struct WindowRecord {
    xcb_window_t id = 0;
    xcb_window_t frame = 0;  // the root child that holds it (itself when not reparented)
    bool haveGeometry = false;
    bool fullScreen = false, maxVert = false, maxHorz = false;
    bool inFlight = false;  // a request was sent and its geometry not seen yet
    WindowType type = WindowType::normal;
    bool canResize = false;
    Rect outer;  // outer frame, root coordinates
    // Read-after-write: the outer frame the window manager will give the requests so far.
    std::optional<Rect> expected;
    double expectedDeadline = 0;
    std::optional<Rect> sent;  // the geometry predicted for the request in flight
    // The request not sent yet: successive writes before a flush merge into one.
    std::optional<Rect> outgoing;  // x, y of the outer frame; width, height of the client
    std::optional<FrameExtents> extents;
    SizeHints hints;

    std::uint32_t geometrySequence = 0;  // frame events older than the geometry read are stale
    Size clientSize;                     // the client window's own size
    bool haveClientSize = false;
    std::uint32_t clientSequence = 0;
    std::optional<std::string> netName;
    std::optional<std::string> wmName;
    bool hiddenState = false;
    bool above = false, below = false, sticky = false;
    std::optional<std::uint32_t> desktop;  // 0xFFFFFFFF: every desktop
    bool canMove = false, canFullScreen = false, canMinimize = false;
    bool haveAllowedActions = false;
    std::optional<std::int32_t> netWmPid;
    std::optional<std::int32_t> resPid;  // from X-Resource: the real owner
    bool haveType = false;
    bool transient = false;
    std::optional<WmClass> wmClass;
    bool mapped = false;
    std::uint32_t mapSequence = 0;
    std::optional<std::uint32_t> wmState;  // 1 normal, 3 iconic

    Pid pid() const { return resPid ? *resPid : netWmPid.value_or(0); }
    std::string title() const { return netName ? *netName : wmName.value_or(""); }
    bool onAllDesktops() const { return desktop && *desktop == 0xFFFFFFFFu; }
};

// Monitors as the root window sees them.
struct Monitor {
    Rect frame;  // root coordinates
    bool primary = false;
};

// Raised to the owner of the session; delivered synchronously while events are processed.
struct SessionListener {
    std::function<void(Pid)> activeApplicationChanged;
    std::function<void(Pid)> processEnded;
    std::function<void()> screensChanged;
};

class Session {
  public:
    static std::unique_ptr<Session> connect(const char* display, std::string* error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    xcb_connection_t* connection() const { return conn_; }
    xcb_window_t root() const { return root_; }
    const std::string& displayName() const { return displayName_; }
    void setListener(SessionListener listener) { listener_ = std::move(listener); }
    void setUnexpectedErrorHandler(std::function<void(const std::string&)> handler) {
        unexpectedError_ = std::move(handler);
    }

    // One descriptor to watch (the X socket and every watched process); drain when readable.
    int fileDescriptor() const { return epollFd_; }
    bool processPendingEvents();  // false once the connection is broken
    bool broken() const;
    // Pumps events until pred holds or the deadline (seconds from now) passes.
    bool waitUntil(const std::function<bool()>& pred, double seconds);
    // One round trip: afterwards the cache holds everything the server had done before it.
    void sync();
    std::uint64_t roundTrips() const { return roundTrips_; }

    // Cache reads (no round trip).
    const WindowRecord* window(xcb_window_t id) const;
    // Bottom to top, as _NET_CLIENT_LIST_STACKING says; only windows the cache knows.
    std::vector<const WindowRecord*> stacking() const;
    // The same order, top to bottom, until visit returns false; allocates nothing.
    template <typename Visit>
    void visitFrontToBack(Visit&& visit) const {
        const std::vector<xcb_window_t>& order = stackingOrder();
        for (auto i = order.rbegin(); i != order.rend(); ++i) {
            if (const WindowRecord* w = window(*i); w && !visit(*w))
                return;
        }
    }
    std::uint32_t currentDesktop() const { return currentDesktop_; }
    xcb_window_t activeWindow() const { return activeWindow_; }
    bool isViewable(const WindowRecord& w) const;
    bool isOnCurrentDesktop(const WindowRecord& w) const;
    bool isMinimized(const WindowRecord& w) const;  // as the application sees it
    const std::vector<Monitor>& monitors() const { return monitors_; }
    std::vector<Screen> screens() const;  // AppKit space, primary first
    Point rootToAX(Point p) const { return {p.x - axOrigin_.x, p.y - axOrigin_.y}; }
    Point axToRoot(Point p) const { return {p.x + axOrigin_.x, p.y + axOrigin_.y}; }
    Rect outerFrameAX(const WindowRecord& w) const;

    // Read-after-write: waits (at most the deadline of the last write) until the cache holds the
    // geometry that the last write on this window will produce.
    void settle(xcb_window_t id);
    // During a burst, reads see the geometry requested instead of waiting for it (see
    // Accessibility::beginWriteBurst).
    void beginWriteBurst() {
        if (burstDepth_++ == 0)
            burstTime_ = now();
    }
    void endWriteBurst() {
        if (burstDepth_ > 0)
            --burstDepth_;
    }
    // Geometry writes, in AX space. Never wait. False when the window is unknown. Writes to one
    // window before the next flush go out as one request.
    bool requestFrame(xcb_window_t id, std::optional<Point> origin, std::optional<Size> size);
    bool requestFrame(xcb_window_t id, const Rect& frame);  // both at once
    // Sends the merged geometry writes and everything else queued.
    void flush();

    // Window-manager requests. Each is a client message to the root window.
    void setFullScreen(xcb_window_t id, bool on);
    void iconify(xcb_window_t id);
    void deiconify(xcb_window_t id);  // brings it to the current desktop and activates it
    void raise(xcb_window_t id);      // onto the current desktop if needed, then to the top
    void activate(xcb_window_t id);
    xcb_timestamp_t serverTime();

    // Applications hidden by this process: the windows each hide iconified.
    bool isHidden(Pid pid) const { return hidden_.count(pid) != 0; }
    bool hide(Pid pid);
    bool unhide(Pid pid);
    xcb_window_t lastRaised(Pid pid) const;
    std::vector<const WindowRecord*> windowsOf(Pid pid) const;  // front to back

    // Processes: whether it ended (through its pidfd when one could be opened).
    bool processEnded(Pid pid) const;
    std::optional<Image> icon(xcb_window_t id);  // one round trip

    // Fake pointer input (XTEST), in root coordinates.
    bool fakePointer(int kind, Point root);

  private:
    Session() = default;
    struct Fetch;
    void handleEvent(xcb_generic_event_t* ev);
    void handleError(const xcb_generic_error_t* err);
    void queueProperty(xcb_window_t window, xcb_atom_t atom);
    void runFetches();
    void applyProperty(xcb_window_t window, xcb_atom_t atom, const PropertyBytes& p);
    void applyRootProperty(xcb_atom_t atom, const PropertyBytes& p);
    void adoptWindows(const std::vector<xcb_window_t>& ids);
    void resolveFrames(std::vector<xcb_window_t> ids);
    void refreshMonitors();
    void watchProcess(Pid pid);
    void checkProcesses();
    void clientMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                       std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0);
    void forget(xcb_window_t id);
    void noteMapped(xcb_window_t id, std::uint32_t sequence);
    void checkActiveApplication();
    void updateWorkAreas();
    void sendWrites();
    bool leaveMaximized(xcb_window_t id);
    WindowRecord* record(xcb_window_t id);  // null when unknown
    // The record to write to, out of the maximized state and past a stale expectation.
    WindowRecord* writableWindow(xcb_window_t id);
    // Merges a request for this outer frame (root coordinates) into the outgoing one.
    void queueGeometry(WindowRecord& w, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height);
    bool isOurs(std::uint32_t resource) const;
    const std::vector<xcb_window_t>& stackingOrder() const;
    double now() const;
    // now(), or the time the open write burst began: a burst is over within microseconds.
    double clock() const { return burstDepth_ > 0 ? burstTime_ : now(); }

    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t helper_ = 0;  // ours: an unmapped window for timestamps
    std::string displayName_;
    int epollFd_ = -1;
    SessionListener listener_;
    std::function<void(const std::string&)> unexpectedError_;
    std::uint64_t roundTrips_ = 0;

    struct AtomTable;
    std::unique_ptr<AtomTable> atoms_;
    bool haveRes_ = false, haveRandr_ = false, haveXtest_ = false;
    std::uint8_t randrEventBase_ = 0;

    // Looked up several times per window in every follow write: hashed, and records stay put.
    std::unordered_map<xcb_window_t, WindowRecord> windows_;
    WindowRecord* lastRecord_ = nullptr;  // the last one looked up; forgetting it clears this
    std::map<xcb_window_t, xcb_window_t> frameToClient_;
    std::vector<xcb_window_t> clientList_;
    std::vector<xcb_window_t> stackingList_;
    // Both lists merged, bottom to top, each id once; rebuilt when either list changes.
    mutable std::vector<xcb_window_t> stackingOrder_;
    mutable bool stackingOrderDirty_ = true;
    std::uint32_t currentDesktop_ = 0;
    xcb_window_t activeWindow_ = 0;
    Pid activePid_ = 0;
    std::vector<std::uint8_t> workArea_;  // raw _NET_WORKAREA, format 32
    std::vector<Monitor> monitors_;
    Point axOrigin_;
    std::vector<Rect> workAreas_;  // each monitor's part of the work area, root coordinates
    int burstDepth_ = 0;
    double burstTime_ = 0;  // the clock for everything a burst does: read once, when it opens
    std::vector<WindowRecord*> outgoingWrites_;  // windows with an outgoing request, in order
    std::optional<RequestWriter> writer_;
    bool monitorsDirty_ = false;

    std::vector<Fetch> fetches_;
    std::set<std::pair<xcb_window_t, xcb_atom_t>> fetchQueued_;

    std::map<Pid, std::set<xcb_window_t>> hidden_;  // pid -> windows its hide took
    std::map<Pid, std::uint32_t> hideSequence_;     // maps older than the hide are not the user's
    xcb_timestamp_t helperTime_ = 0;
    std::uint32_t helperTimeSequence_ = 0;
    bool helperTimeSeen_ = false;
    std::map<Pid, xcb_window_t> lastRaised_;
    std::map<Pid, int> pidfds_;
    std::set<Pid> ended_;
};

}  // namespace nestora::x11
