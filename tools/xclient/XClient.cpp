// A small X client for the X11 tests and benchmarks: it opens windows with the title, class,
// type, size hints and states a test asks for, including deliberately malformed properties,
// prints "READY <id> ..." once they are mapped, and exits after a delay or on SIGTERM/SIGUSR1.
//
//   --title TEXT          --class INSTANCE,CLASS    --type normal|dialog|utility|dock|none
//   --geometry WxH+X+Y    --min WxH  --max WxH  --inc WxH  --base WxH
//   --pid N (a lying _NET_WM_PID)   --fullscreen   --desktop N   --count N   --color RRGGBB
//   --retitle MS:TEXT     --exit-after MS
//   --icon N (a valid N x N icon)   --bad-icon   --bad-utf8-title   --zero-hints
//   --negative-hints   --strut LEFT,RIGHT,TOP,BOTTOM (reserved screen edges, for a dock)
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Defaults when a flag is absent: a 300x200 window at 50,50; size-hint fields at -1 mean that hint
// is left unset.
struct Options {
    std::string title = "xclient";
    std::string instance = "nestora-xclient", className = "NestoraXClient";
    std::string type = "normal";
    int w = 300, h = 200, x = 50, y = 50;
    // Only the width of each pair is tested against -1 later, so a pair is set whenever its width
    // was given.
    int minW = -1, minH = -1, maxW = -1, maxH = -1, incW = -1, incH = -1, baseW = -1, baseH = -1;
    // -1 keeps the real pid in _NET_WM_PID.
    long lyingPid = -1;
    bool fullscreen = false;
    long desktop = -1;
    int count = 1;
    std::uint32_t color = 0x3366cc;
    // -1 means no retitle; likewise exitMs -1 means run until a signal.
    long retitleMs = -1;
    std::string retitle;
    long exitMs = -1;
    int icon = 0;
    bool badIcon = false, badUtf8 = false, zeroHints = false, negativeHints = false;
    int strut[4] = {-1, -1, -1, -1};  // left, right, top, bottom; -1 = none
};

// Reads "WxH"; false unless both integers were found, though the outputs may already be partly
// written.
bool parseSize(const char* s, int& w, int& h) {
    return std::sscanf(s, "%dx%d", &w, &h) == 2;
}

// Flags without a value are matched first; any other argument takes the next argv entry as its
// value, and a missing value, an unknown flag or a malformed value fails the whole parse. Numbers
// go through strtol unchecked, so "abc" becomes 0.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--bad-icon") {
            o.badIcon = true;
        } else if (a == "--bad-utf8-title") {
            o.badUtf8 = true;
        } else if (a == "--zero-hints") {
            o.zeroHints = true;
        } else if (a == "--negative-hints") {
            o.negativeHints = true;
        } else if (!(v = next())) {
            return false;
        } else if (a == "--title") {
            o.title = v;
        } else if (a == "--class") {
            std::string s = v;
            auto comma = s.find(',');
            // Everything before the first comma is the instance and everything after it the class;
            // either may be empty.
            if (comma == std::string::npos)
                return false;
            o.instance = s.substr(0, comma);
            o.className = s.substr(comma + 1);
        } else if (a == "--type") {
            o.type = v;
        } else if (a == "--geometry") {
            if (std::sscanf(v, "%dx%d+%d+%d", &o.w, &o.h, &o.x, &o.y) != 4)
                return false;
        } else if (a == "--min") {
            if (!parseSize(v, o.minW, o.minH))
                return false;
        } else if (a == "--max") {
            if (!parseSize(v, o.maxW, o.maxH))
                return false;
        } else if (a == "--inc") {
            if (!parseSize(v, o.incW, o.incH))
                return false;
        } else if (a == "--base") {
            if (!parseSize(v, o.baseW, o.baseH))
                return false;
        } else if (a == "--pid") {
            o.lyingPid = std::strtol(v, nullptr, 10);
        } else if (a == "--desktop") {
            o.desktop = std::strtol(v, nullptr, 10);
        } else if (a == "--count") {
            o.count = static_cast<int>(std::strtol(v, nullptr, 10));
        } else if (a == "--color") {
            o.color = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 16));
        } else if (a == "--icon") {
            o.icon = static_cast<int>(std::strtol(v, nullptr, 10));
        } else if (a == "--exit-after") {
            o.exitMs = std::strtol(v, nullptr, 10);
        } else if (a == "--strut") {
            if (std::sscanf(v, "%d,%d,%d,%d", &o.strut[0], &o.strut[1], &o.strut[2], &o.strut[3]) !=
                4)
                return false;
        } else if (a == "--retitle") {
            std::string s = v;
            auto colon = s.find(':');
            // "--retitle 500:New" retitles after 500 ms to "New"; only the first colon splits, so
            // the text may contain more.
            if (colon == std::string::npos)
                return false;
            o.retitleMs = std::strtol(s.substr(0, colon).c_str(), nullptr, 10);
            o.retitle = s.substr(colon + 1);
        } else {
            return false;
        }
    }
    // Counts outside 1 to 500 are rejected, which also catches a --count that parsed as 0.
    return o.count >= 1 && o.count <= 500;
}

// Interns the atom synchronously, creating it when absent because only_if_exists is 0; XCB_NONE
// when no reply came.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// Replaces the property whole; count is in items of the given format, bytes for 8 and 32-bit words
// for 32.
void setProp(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, int format,
             std::size_t count, const void* data) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, type, static_cast<std::uint8_t>(format),
                        static_cast<std::uint32_t>(count), data);
}

// Writes the same bytes as UTF-8 _NET_WM_NAME and as STRING WM_NAME.
void setTitle(xcb_connection_t* c, xcb_window_t w, const std::string& title, xcb_atom_t utf8,
              xcb_atom_t netName) {
    setProp(c, w, netName, utf8, 8, title.size(), title.data());
    setProp(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(), title.data());
}

// Steady-clock milliseconds, used only as differences from the start time.
double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "nestora_xclient: bad arguments\n");
        return 2;
    }
    // The signals are blocked before the signalfd exists so that they queue on it instead of
    // ending the process; SIGTERM, SIGUSR1 and SIGINT all end the loop below.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGUSR1);
    sigaddset(&mask, SIGINT);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    // Should signalfd fail, sfd is -1 and poll ignores that entry.
    int sfd = signalfd(-1, &mask, SFD_CLOEXEC);

    int screenNumber = 0;
    // screenNumber is the screen named in $DISPLAY and is used to step the roots iterator to it.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "nestora_xclient: cannot connect\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    xcb_atom_t netPid = atom(c, "_NET_WM_PID");
    xcb_atom_t netType = atom(c, "_NET_WM_WINDOW_TYPE");
    xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    xcb_atom_t netDesktop = atom(c, "_NET_WM_DESKTOP");
    xcb_atom_t netStrut = atom(c, "_NET_WM_STRUT");
    xcb_atom_t netStrutPartial = atom(c, "_NET_WM_STRUT_PARTIAL");
    xcb_atom_t netIcon = atom(c, "_NET_WM_ICON");
    xcb_atom_t stateFullscreen = atom(c, "_NET_WM_STATE_FULLSCREEN");
    // Any --type value not listed falls through to NONE.
    std::string typeName = "_NET_WM_WINDOW_TYPE_" + std::string(o.type == "normal"    ? "NORMAL"
                                                                : o.type == "dialog"  ? "DIALOG"
                                                                : o.type == "utility" ? "UTILITY"
                                                                : o.type == "dock"    ? "DOCK"
                                                                                      : "NONE");
    xcb_atom_t typeAtom = atom(c, typeName.c_str());

    std::vector<xcb_window_t> windows;
    for (int n = 0; n < o.count; ++n) {
        xcb_window_t w = xcb_generate_id(c);
        // Values in the order of their mask bits: background pixel, then event mask.
        std::uint32_t values[] = {o.color, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // Each further window is offset 10 pixels on both axes, so --count 3 with +40+40 puts them
        // at 40, 50 and 60.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root,
                          static_cast<std::int16_t>(o.x + 10 * n),
                          static_cast<std::int16_t>(o.y + 10 * n), static_cast<std::uint16_t>(o.w),
                          static_cast<std::uint16_t>(o.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // With several windows each title gets its index: "xclient 0", "xclient 1" and so on.
        std::string title = o.count > 1 ? o.title + " " + std::to_string(n) : o.title;
        if (o.badUtf8) {
            // Truncated, overlong and stray continuation bytes around plain text.
            const char bad[] = "bad\xC3\x28title\xE2\x82\xF0\x9F\x98\xC0\xAF\xFF";
            // Only _NET_WM_NAME is written here, WM_NAME stays unset; sizeof bad - 1 leaves out
            // the terminator.
            setProp(c, w, netName, utf8, 8, sizeof bad - 1, bad);
        } else {
            setTitle(c, w, title, utf8, netName);
        }
        // WM_CLASS is the instance then the class, each null terminated.
        std::string cls = o.instance + '\0' + o.className + '\0';
        setProp(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, cls.size(), cls.data());
        std::uint32_t pid = o.lyingPid >= 0 ? static_cast<std::uint32_t>(o.lyingPid)
                                            : static_cast<std::uint32_t>(getpid());
        setProp(c, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        // --type none leaves _NET_WM_WINDOW_TYPE absent.
        if (o.type != "none")
            setProp(c, w, netType, XCB_ATOM_ATOM, 32, 1, &typeAtom);

        // Position and size are always marked user-specified; the zero and negative hints below
        // override any --max, --inc, --min or --base given before.
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, o.x, o.y);
        xcb_icccm_size_hints_set_size(&hints, 1, o.w, o.h);
        if (o.minW >= 0)
            xcb_icccm_size_hints_set_min_size(&hints, o.minW, o.minH);
        if (o.maxW >= 0)
            xcb_icccm_size_hints_set_max_size(&hints, o.maxW, o.maxH);
        if (o.incW >= 0)
            xcb_icccm_size_hints_set_resize_inc(&hints, o.incW, o.incH);
        if (o.baseW >= 0)
            xcb_icccm_size_hints_set_base_size(&hints, o.baseW, o.baseH);
        if (o.zeroHints) {
            xcb_icccm_size_hints_set_max_size(&hints, 0, 0);
            xcb_icccm_size_hints_set_resize_inc(&hints, 0, 0);
        }
        if (o.negativeHints) {
            xcb_icccm_size_hints_set_min_size(&hints, -5, -7);
            xcb_icccm_size_hints_set_base_size(&hints, -1, -1);
        }
        // Only the left value is tested, but the flag sets all four. Entries 4 to 11 are start and
        // end pairs for the left, right, top and bottom edges; starts stay 0, and the first four
        // entries double as _NET_WM_STRUT.
        if (o.strut[0] >= 0) {
            // Each edge reserved along the whole side of the screen.
            std::uint32_t partial[12] = {};
            for (int e = 0; e < 4; ++e)
                partial[e] = static_cast<std::uint32_t>(o.strut[e]);
            // On a 1024x768 screen the left and right edges run to y 767 and the top and bottom
            // edges to x 1023.
            partial[5] = partial[7] = screen->height_in_pixels - 1u;
            partial[9] = partial[11] = screen->width_in_pixels - 1u;
            setProp(c, w, netStrut, XCB_ATOM_CARDINAL, 32, 4, partial);
            setProp(c, w, netStrutPartial, XCB_ATOM_CARDINAL, 32, 12, partial);
        }
        xcb_icccm_set_wm_normal_hints(c, w, &hints);

        if (o.fullscreen)
            setProp(c, w, netState, XCB_ATOM_ATOM, 32, 1, &stateFullscreen);
        if (o.desktop >= 0) {
            auto d = static_cast<std::uint32_t>(o.desktop);
            setProp(c, w, netDesktop, XCB_ATOM_CARDINAL, 32, 1, &d);
        }
        if (o.icon > 0) {
            // Two header words for width and height, then N*N opaque pixels of the colour; N 32
            // gives 1026 words.
            std::vector<std::uint32_t> icon(2 + static_cast<std::size_t>(o.icon) * o.icon,
                                            0xFF000000u | o.color);
            icon[0] = icon[1] = static_cast<std::uint32_t>(o.icon);
            setProp(c, w, netIcon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
        }
        // Written after --icon, so with both flags this replaces the valid icon.
        if (o.badIcon) {
            // Claims 65535 x 65535 pixels with four of them present, then a wrapping size.
            std::uint32_t icon[] = {0xFFFF, 0xFFFF, 1, 2, 3, 4};
            setProp(c, w, netIcon, XCB_ATOM_CARDINAL, 32, 6, icon);
        }
        // Mapped last, so every property is already in place when the window manager first handles
        // the map.
        xcb_map_window(c, w);
        windows.push_back(w);
    }
    // One flush sends the requests of all windows; READY follows it without waiting for any reply
    // or event.
    xcb_flush(c);

    // One line of decimal window ids in creation order, flushed at once because the test reads it
    // line by line through a pipe.
    std::printf("READY");
    for (xcb_window_t w : windows)
        std::printf(" %u", w);
    std::printf("\n");
    std::fflush(stdout);

    double start = nowMs();
    // No --retitle counts as already done.
    bool retitled = o.retitleMs < 0;
    int xfd = xcb_get_file_descriptor(c);
    for (;;) {
        double t = nowMs() - start;
        if (o.exitMs >= 0 && t >= o.exitMs)
            break;
        if (!retitled && t >= o.retitleMs) {
            for (xcb_window_t w : windows)
                setTitle(c, w, o.retitle, utf8, netName);
            xcb_flush(c);
            retitled = true;
        }
        double next = 1e9;
        if (o.exitMs >= 0)
            next = std::min(next, o.exitMs - t);
        if (!retitled)
            next = std::min(next, o.retitleMs - t);
        pollfd fds[2] = {{xfd, POLLIN, 0}, {sfd, POLLIN, 0}};
        // Adding 1 ms rounds the truncated wait up so the deadline has passed on wakeup; -1 waits
        // without limit when neither deadline applies.
        int timeout = next >= 1e9 ? -1 : static_cast<int>(next) + 1;
        poll(fds, 2, timeout);
        // A pending signal ends the loop; it is never read from sfd.
        if (fds[1].revents & POLLIN)
            break;
        // Events are drained and discarded so the socket does not stay readable and keep waking
        // poll.
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c))
            std::free(ev);
        // Exit 1 once the connection to the server has broken.
        if (xcb_connection_has_error(c))
            return 1;
    }
    xcb_disconnect(c);
    return 0;
}
