// The X11 test fixture's processes, queue and server-side reads.
#include "X11Fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

// The process environment, handed to every posix_spawnp so children inherit the DISPLAY and
// XDG_CONFIG_HOME that XServer::start sets.
extern char** environ;

namespace nestora::x11test {

namespace {

// Seconds on the monotonic clock; every deadline here and TestQueue's mediaTime use it, so
// wall-clock jumps neither shorten nor stretch waits.
double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds until the deadline for poll, rounded up so that 0.4 ms left becomes 1 rather than
// 0, and 0 once the deadline has passed.
int msLeft(double deadline) {
    double left = deadline - steadyNow();
    return left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000));
}

// Holds the display name from XServerEnvironment::SetUp for every later display() call; it stays
// empty if the server never started, which X11Test::SetUp checks.
std::string& displayStorage() {
    static std::string display;
    return display;
}

}  // namespace

// ChildProcess ----------------------------------------------------------------------------------

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)),
      pidfd_(std::exchange(o.pidfd_, -1)),
      out_(std::exchange(o.out_, -1)),
      buffer_(std::move(o.buffer_)),
      reaped_(o.reaped_) {}

// Moving *this into a local first means that local's destructor stops and closes whatever this
// held, once o's handles have been taken over.
ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        ChildProcess old(std::move(*this));  // stops whatever this held
        pid_ = std::exchange(o.pid_, -1);
        pidfd_ = std::exchange(o.pidfd_, -1);
        out_ = std::exchange(o.out_, -1);
        buffer_ = std::move(o.buffer_);
        reaped_ = o.reaped_;
    }
    return *this;
}

// Stopping comes before closing pidfd_, because stop waits on that descriptor.
ChildProcess::~ChildProcess() {
    if (pid_ > 0)
        stop();
    if (pidfd_ >= 0)
        close(pidfd_);
    if (out_ >= 0)
        close(out_);
}

// The pipe's write end is duplicated onto the child's standard output, a copy without
// close-on-exec, while the originals keep it. The parent closes its write end so reads see end of
// file when the child exits. error is written on every failure, so it must not be null.
std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                bool captureOutput, std::string* error) {
    int pipeFds[2] = {-1, -1};
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // The pointers refer into argv, which outlives the spawn call that reads them.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH and reports failure through its return value, an errno code,
    // rather than through errno.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput)
        close(pipeFds[1]);
    if (rc != 0) {
        if (captureOutput)
            close(pipeFds[0]);
        *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    ChildProcess p;
    p.pid_ = pid;
    // pidfd_open can fail and leave -1; waitExit then calls waitpid without blocking.
    p.pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    p.out_ = captureOutput ? pipeFds[0] : -1;
    return p;
}

// Wraps a process spawned elsewhere so that destroying it stops and reaps that process; there is
// no captured output.
ChildProcess ChildProcess::adopt(pid_t pid) {
    ChildProcess p;
    p.pid_ = pid;
    p.pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return p;
}

// Returns the next complete line without its newline, keeping any bytes after it in buffer_ for
// the next call. On timeout, closed output or no capture it returns nullopt and keeps any partial
// line. One deadline covers all reads of a call.
std::optional<std::string> ChildProcess::readLine(double seconds) {
    double deadline = steadyNow() + seconds;
    for (;;) {
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0)
            return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, msLeft(deadline)) <= 0)
            return std::nullopt;
        char chunk[512];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

// With a pidfd, poll waits up to seconds for it to turn readable, which happens when the process
// exits, so the blocking waitpid after it returns at once. Without one, waitpid with WNOHANG
// checks just once. A reaped process is remembered and not waited on again.
bool ChildProcess::waitExit(double seconds) {
    if (reaped_ || pid_ <= 0)
        return true;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0)
            return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, pidfd_ >= 0 ? 0 : WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

// No signal is sent after reaping, since the pid may by then belong to another process.
void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !reaped_)
        kill(pid_, sig);
}

// SIGTERM first, then SIGKILL after three seconds, waiting up to three more for the reap.
void ChildProcess::stop() {
    if (pid_ <= 0 || reaped_)
        return;
    kill(pid_, SIGTERM);
    if (waitExit(3.0))
        return;
    kill(pid_, SIGKILL);
    waitExit(3.0);
}

// XServer ---------------------------------------------------------------------------------------

bool XServer::start(std::string* error) {
    // mkdtemp replaces the XXXXXX inside this buffer, so it must be a writable array.
    char dir[] = "/tmp/nestora-x11-XXXXXX";
    if (!mkdtemp(dir)) {
        *error = "mkdtemp failed";
        return false;
    }
    // Set before anything else can fail, so stop() removes the directory even after a partial
    // start.
    configDir_ = dir;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    // Xvfb writes its display number to the descriptor we give it; 9 is free in the child.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 9);
    std::string logPath = configDir_ + "/server.log";
    // Xvfb's standard error goes to server.log in the temporary directory.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // -noreset keeps the server running when its last client disconnects; TCP listening is off and
    // screen 0 is 1280x800 at depth 24.
    const char* args[] = {"Xvfb",     "-displayfd", "9", "-nolisten",   "tcp",
                          "-noreset", "-screen",    "0", "1280x800x24", nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets the read below see end of file if Xvfb exits before
    // writing a number.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        *error = "cannot start Xvfb";
        return false;
    }
    // Owned from here on, so later failure paths still stop Xvfb when this XServer is stopped.
    xvfb_ = ChildProcess::adopt(pid);
    std::string number;
    double deadline = steadyNow() + 15;
    // Reads until a newline arrives, the 15-second deadline passes or the pipe closes; the number
    // may arrive in several chunks.
    while (number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, msLeft(deadline)) <= 0)
            break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        *error = "Xvfb did not report a display";
        return false;
    }
    // Only what comes before the newline forms the name, so a reply of 1 and a newline gives :1.
    display_ = ":" + number.substr(0, number.find('\n'));
    // Set in this process so every child started afterwards inherits them through environ.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configDir_.c_str(), 1);

    std::string wmError;
    wm_ = ChildProcess::start({"openbox", "--config-file", NESTORA_OPENBOX_RC}, false, &wmError);
    if (!wm_) {
        *error = wmError;
        return false;
    }
    // The window manager is ready once it has announced itself and its desktops on the root.
    RawX x(display_);
    if (!x.ok()) {
        *error = "cannot connect to Xvfb";
        return false;
    }
    // A fresh 15-second budget covers both the readiness check and the desktop switches below.
    deadline = steadyNow() + 15;
    while (!x.wmReady()) {
        if (steadyNow() >= deadline) {
            *error = "openbox did not start";
            return false;
        }
        // RawX selected property changes on the root, so a change to any property wmReady reads
        // ends the wait early.
        x.waitForEvent(msLeft(deadline));
    }
    // It announces itself before it handles requests, and what reaches it in between is lost (a
    // window mapped then is never managed). A desktop switch, asked for again until it happens,
    // shows that it handles them now.
    for (std::uint32_t desktop : {1u, 0u}) {
        // -1 makes the first pass ask at once; later passes ask again at most every 0.25 s and
        // otherwise wait up to 50 ms. Desktop 1 comes first because currentDesktop reads 0 when
        // the property is missing, so waiting for 0 alone would prove nothing; ending on 0 leaves
        // tests on the first desktop.
        double asked = -1;
        while (x.currentDesktop() != desktop) {
            if (steadyNow() >= deadline) {
                *error = "openbox does not handle requests";
                return false;
            }
            if (steadyNow() - asked >= 0.25) {
                x.setCurrentDesktop(desktop);
                asked = steadyNow();
            }
            x.waitForEvent(50);
        }
    }
    return true;
}

// The window manager is stopped before the server it is connected to; each reset destroys a
// ChildProcess, which stops it.
void XServer::stop() {
    wm_.reset();
    xvfb_.reset();
    if (!configDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(configDir_, ignored);
        configDir_.clear();
    }
}

// XServerEnvironment ----------------------------------------------------------------------------

void XServerEnvironment::SetUp() {
    std::string error;
    // A failed start may leave Xvfb or the directory behind, so stop() cleans up before FAIL()
    // returns from SetUp.
    if (!server_.start(&error)) {
        server_.stop();
        FAIL() << "X server for the tests: " << error;
    }
    // Published for X11Test::SetUp through display().
    displayStorage() = server_.display();
}

void XServerEnvironment::TearDown() {
    server_.stop();
}

const std::string& XServerEnvironment::display() {
    return displayStorage();
}

// TestQueue -------------------------------------------------------------------------------------

struct TestQueue::Item final : WorkItem, RepeatingTimer {
    // In mediaTime seconds.
    double due = 0;
    double interval = 0;  // > 0 for a repeating timer
    std::function<void()> fn;
    // Set by cancel or invalidate, and by drain once a one-shot item has run; drain skips dead
    // items and removes them at the end of each pass.
    bool dead = false;
    void cancel() override { dead = true; }
    bool isCancelled() const override { return dead; }
    void invalidate() override { dead = true; }
    bool isValid() const override { return !dead; }
};

// Runs at the next drain, in queue order; nothing runs until drain is called.
void TestQueue::async(std::function<void()> fn) {
    ready_.push_back(std::move(fn));
}

// Cancelling the returned item before it is due keeps fn from running.
std::shared_ptr<WorkItem> TestQueue::after(double seconds, std::function<void()> fn) {
    auto item = std::make_shared<Item>();
    item->due = mediaTime() + seconds;
    item->fn = std::move(fn);
    timed_.push_back(item);
    return item;
}

std::shared_ptr<RepeatingTimer> TestQueue::repeating(double seconds, std::function<void()> fn) {
    auto item = std::make_shared<Item>();
    item->due = mediaTime() + seconds;
    // A nonzero interval is what marks the item as repeating, so a period of 0 or less is raised
    // to 1 ms instead of becoming a one-shot.
    item->interval = seconds > 0 ? seconds : 0.001;
    item->fn = std::move(fn);
    timed_.push_back(item);
    return item;
}

double TestQueue::mediaTime() {
    return steadyNow();
}

// Wall-clock seconds since the epoch, unlike the monotonic mediaTime.
double TestQueue::now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// work runs at once on the calling thread; only the continuation waits, until the next drain.
void TestQueue::background(std::function<void()> work, std::function<void()> thenOnMain) {
    work();
    async(std::move(thenOnMain));
}

// Makes passes until one runs nothing: ready callbacks first, including any they queue, then each
// due timer. Due items are gathered into a separate vector before any run, so callbacks that add
// timers do not disturb the iteration, and each is checked again since an earlier callback may
// cancel it. A one-shot is marked dead before running; a repeating one is rescheduled from the
// pass time t.
void TestQueue::drain() {
    bool ran = true;
    while (ran) {
        ran = false;
        while (!ready_.empty()) {
            auto fn = std::move(ready_.front());
            ready_.pop_front();
            fn();
            ran = true;
        }
        double t = mediaTime();
        std::vector<std::shared_ptr<Item>> due;
        for (auto& item : timed_) {
            if (!item->dead && item->due <= t)
                due.push_back(item);
        }
        for (auto& item : due) {
            if (item->dead)
                continue;
            if (item->interval > 0) {
                item->due = t + item->interval;
            } else {
                item->dead = true;
            }
            item->fn();
            ran = true;
        }
        std::erase_if(timed_, [](const auto& i) { return i->dead; });
    }
}

// RawX ------------------------------------------------------------------------------------------

struct RawX::Conn {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    // One synchronous round trip per call with no caching; only_if_exists is 0, so the server
    // creates the atom when needed, and XCB_NONE comes back if the request fails.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }
};

RawX::RawX(const std::string& display) : c_(std::make_unique<Conn>()) {
    int screen = 0;
    // xcb_connect returns a connection object even on failure, so the error is checked instead of
    // the pointer; on error root stays 0 and ok() reports false.
    c_->c = xcb_connect(display.c_str(), &screen);
    if (xcb_connection_has_error(c_->c))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_->c));
    // Steps the iterator to the screen number the display name selected.
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    c_->root = it.data->root;
    // Property changes on the root are what waitForEvent wakes on while XServer::start polls
    // wmReady and currentDesktop.
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_->c, c_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_->c);
}

RawX::~RawX() {
    if (c_->c)
        xcb_disconnect(c_->c);
}

bool RawX::ok() const {
    return c_->c && !xcb_connection_has_error(c_->c);
}

// Reads at most 4096 32-bit words of any type; a missing property or one not in format 32 gives an
// empty vector. The value length is in bytes, hence the division by four.
std::vector<std::uint32_t> RawX::cardinals(std::uint32_t window, const char* atom) {
    xcb_atom_t a = c_->atom(atom);
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_->c, xcb_get_property(c_->c, 0, window, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    std::vector<std::uint32_t> out;
    if (r && r->format == 32) {
        auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// Climbs parents to the window just below the root, giving up after eight levels and using the
// last window reached; for a reparented client that is its frame. The position is then relative to
// the root, and the size counts the border on both sides. An unreparented top-level gives its own
// geometry.
std::optional<Rect> RawX::outerFrame(std::uint32_t client) {
    xcb_window_t w = client;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_->c, xcb_query_tree(c_->c, w), nullptr);
        if (!t)
            return std::nullopt;
        xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == c_->root)
            break;
        w = parent;
    }
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(c_->c, xcb_get_geometry(c_->c, w), nullptr);
    if (!g)
        return std::nullopt;
    Rect r{static_cast<double>(g->x), static_cast<double>(g->y),
           static_cast<double>(g->width + 2 * g->border_width),
           static_cast<double>(g->height + 2 * g->border_width)};
    std::free(g);
    return r;
}

// Only the first word, the state itself; a missing property gives nullopt.
std::optional<std::uint32_t> RawX::wmState(std::uint32_t client) {
    auto v = cardinals(client, "WM_STATE");
    if (v.empty())
        return std::nullopt;
    return v[0];
}

// EWMH orders this list from bottom to top.
std::vector<std::uint32_t> RawX::stacking() {
    return cardinals(c_->root, "_NET_CLIENT_LIST_STACKING");
}

// A missing property reads as desktop 0.
std::uint32_t RawX::currentDesktop() {
    auto v = cardinals(c_->root, "_NET_CURRENT_DESKTOP");
    return v.empty() ? 0 : v[0];
}

std::optional<Point> RawX::pointer() {
    xcb_query_pointer_reply_t* r =
        xcb_query_pointer_reply(c_->c, xcb_query_pointer(c_->c, c_->root), nullptr);
    if (!r)
        return std::nullopt;
    Point p{static_cast<double>(r->root_x), static_cast<double>(r->root_y)};
    std::free(r);
    return p;
}

void RawX::setCurrentDesktop(std::uint32_t desktop) {
    message(c_->root, "_NET_CURRENT_DESKTOP", desktop);
}

// Source indication 2 marks the request as coming from a pager, per EWMH.
void RawX::activate(std::uint32_t client) {
    message(client, "_NET_ACTIVE_WINDOW", 2);
}

bool RawX::hasState(std::uint32_t client, const char* state) {
    auto states = cardinals(client, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), c_->atom(state)) != states.end();
}

// Action 1 adds both maximized states; the last word is again source indication 2.
void RawX::maximize(std::uint32_t client) {
    message(client, "_NET_WM_STATE", 1, c_->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
            c_->atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2);
}

// Sent to the root with the substructure masks, as EWMH requires for requests meant for the window
// manager, and flushed at once since no reply is awaited.
void RawX::message(std::uint32_t window, const char* type, std::uint32_t d0, std::uint32_t d1,
                   std::uint32_t d2, std::uint32_t d3) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = c_->atom(type);
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    xcb_send_event(c_->c, 0, c_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c_->c);
}

// Ready means a nonzero supporting-WM check window, exactly 4 desktops, a work area and a client
// list of type WINDOW.
bool RawX::wmReady() {
    auto check = cardinals(c_->root, "_NET_SUPPORTING_WM_CHECK");
    auto desktops = cardinals(c_->root, "_NET_NUMBER_OF_DESKTOPS");
    auto work = cardinals(c_->root, "_NET_WORKAREA");
    // The client list is written last, after the window manager has taken the windows that
    // already exist; a window mapped before that could be lost to its start-up.
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        c_->c,
        xcb_get_property(c_->c, 0, c_->root, c_->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 0),
        nullptr);
    // The zero-length read asks only for the type, so even an empty client list passes, while a
    // missing one comes back typed None and fails.
    bool haveList = list && list->type == XCB_ATOM_WINDOW;
    std::free(list);
    return !check.empty() && check[0] != 0 && !desktops.empty() && desktops[0] == 4 &&
           !work.empty() && haveList;
}

// Events only wake the caller and are thrown away. One xcb has already queued would not show on
// the socket, so it returns at once instead of polling; after poll, everything now readable is
// drained so the next call starts clean.
void RawX::waitForEvent(int milliseconds) {
    if (xcb_generic_event_t* ev = xcb_poll_for_event(c_->c)) {
        std::free(ev);
        return;
    }
    pollfd p{xcb_get_file_descriptor(c_->c), POLLIN, 0};
    poll(&p, 1, milliseconds);
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c_->c))
        std::free(ev);
}

// X11Test ---------------------------------------------------------------------------------------

void X11Test::SetUp() {
    // The environment leaves the display empty when the server could not start.
    ASSERT_FALSE(XServerEnvironment::display().empty()) << "no X server";
    std::string error;
    // The desktop under test runs its callbacks on queue, which only moves forward when waitFor
    // drains it.
    desktop = x11::X11Desktop::connect(XServerEnvironment::display().c_str(), queue, &error);
    ASSERT_TRUE(desktop) << error;
    // Unexpected X errors fail the test; the expected ones never reach this handler.
    desktop->setUnexpectedErrorHandler([this](const std::string& what) {
        unexpectedErrors.push_back(what);
        ADD_FAILURE() << "unexpected X error: " << what;
    });
    // Built over the desktop's accessibility, so TearDown releases it before the desktop.
    ax = std::make_unique<AX>(desktop->accessibility(), log);
    // A second connection, apart from the desktop's own, for checking what the window manager did.
    raw = std::make_unique<RawX>(XServerEnvironment::display());
    ASSERT_TRUE(raw->ok());
}

void X11Test::TearDown() {
    // Clients are stopped first so that the wait below can see their windows stop being managed.
    for (auto& c : clients_)
        c->process.stop();
    if (desktop) {
        // Let the window manager forget them before the next test looks at the stacking order.
        waitFor([&] {
            for (auto& c : clients_) {
                for (std::uint32_t w : c->windows) {
                    if (managed(w))
                        return false;
                }
            }
            return true;
        });
    }
    clients_.clear();
    // A test may switch desktops; the next one starts on desktop 0.
    if (raw && raw->currentDesktop() != 0)
        raw->setCurrentDesktop(0);
    ax.reset();
    desktop.reset();
}

// Starts the test client with captured output and expects its first line, within 10 s, to begin
// with READY and then list the client's window ids separated by spaces. Any failure marks the test
// failed and returns false.
bool launchClient(Client& c, std::vector<std::string> options) {
    options.insert(options.begin(), NESTORA_XCLIENT_PATH);
    std::string error;
    auto process = ChildProcess::start(options, true, &error);
    if (!process) {
        ADD_FAILURE() << error;
        return false;
    }
    c.process = std::move(*process);
    std::optional<std::string> line = c.process.readLine(10);
    // rfind at position 0 is a starts-with test.
    if (!line || line->rfind("READY", 0) != 0) {
        ADD_FAILURE() << "test client did not start";
        return false;
    }
    std::istringstream in(line->substr(5));
    // Parsing stops at the first token that is not a number.
    for (std::uint32_t id; in >> id;)
        c.windows.push_back(id);
    return true;
}

Client& X11Test::spawn(std::vector<std::string> options, bool waitMapped) {
    // Clients are held by unique_ptr, so the returned reference stays valid as clients_ grows.
    clients_.push_back(std::make_unique<Client>());
    Client& c = *clients_.back();
    if (!launchClient(c, options))
        return c;
    // Every window must become managed, and with waitMapped also appear on screen, before the
    // default waitFor timeout.
    bool ok = waitFor([&] {
        for (std::uint32_t w : c.windows) {
            if (!managed(w) || (waitMapped && !onScreen(w)))
                return false;
        }
        return true;
    });
    if (!ok) {
        std::string what;
        for (const std::string& o : options)
            what += o + " ";
        for (std::uint32_t w : c.windows) {
            // 99 stands in this message for a missing WM_STATE.
            what += "| window " + std::to_string(w) + " managed=" + std::to_string(managed(w)) +
                    " onScreen=" + std::to_string(onScreen(w)) +
                    " wmState=" + std::to_string(raw->wmState(w).value_or(99));
        }
        ADD_FAILURE() << "test client windows were not managed in time: " << what;
    }
    return c;
}

// Drains the test queue before each check, so callbacks and timers the desktop scheduled can run
// while it waits.
bool X11Test::waitFor(const std::function<bool()>& pred, double seconds) {
    return desktop->waitUntil(
        [&] {
            queue.drain();
            return pred();
        },
        seconds);
}

// A window counts as managed once the desktop has a frame for it.
bool X11Test::managed(std::uint32_t window) {
    return desktop->frameOfWindow(window).has_value();
}

bool X11Test::onScreen(std::uint32_t window) {
    // Flag 0 asks for the whole list, so an off-screen window is still found and reported as such.
    auto list = desktop->windowServer().windowList(0);
    if (!list)
        return false;
    for (const WindowInfo& w : *list) {
        if (w.number && *w.number == window)
            return w.onScreen;
    }
    return false;
}

// Keeps the order windowList returns and skips entries that carry no window number.
std::vector<std::uint32_t> X11Test::frontToBack(bool onScreenOnly) {
    std::vector<std::uint32_t> out;
    auto list = desktop->windowServer().windowList(onScreenOnly ? windowlist::onScreenOnly : 0);
    if (!list)
        return out;
    for (const WindowInfo& w : *list) {
        if (w.number)
            out.push_back(static_cast<std::uint32_t>(*w.number));
    }
    return out;
}

}  // namespace nestora::x11test
