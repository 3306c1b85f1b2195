// The real program end to end: the built nestora executable runs as a child process on the
// fixture's Xvfb and openbox, beside three test clients of three processes, and is driven only
// with synthetic clicks (XTEST). It opens the picker from the empty content area, adopts a window
// picked by its thumbnail, releases it with the tab's release button, adopts two more and is
// ended with SIGTERM. What it did is read back from the X server (frames, stacking, states,
// pixels) and from its trace log. Screenshots of the empty window, the open picker and the tabs
// are left in the build folder for a person to look at.
//
// Where things are on screen is found, not assumed: a picker tile is the place in the sheet that
// shows its window's colour (every test client is one solid colour, so its live thumbnail is
// too); the only tab is the run of non-background pixels that starts at the tab bar's 8-point
// leading inset on the bar's centre line, and the selected one among several is the run of the
// selection colour learnt from it; a tab's release button is the 16-point button 6 points in from
// its trailing edge, and the add button follows the last tab after 6 points.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "X11Fixture.h"
#include "platform/Geometry.h"
#include "platform/x11/X11Desktop.h"
#include "windowcontrol/Geometry.h"

extern char** environ;

namespace nestora {

// Readable rectangles in failure messages.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << describe(r);
}

namespace x11test {
namespace {

// The zezazizer window's fixed layout: a 38-point tab bar across the top and the content area
// 10 points in from the left, right and bottom edges.
constexpr double tabBarHeight = 38;
constexpr double contentInset = 10;
// The picker's layout: 20-point margins, four columns of 168-point tiles 12 points apart.
constexpr int sheetMargin = 20;
constexpr int tileWidth = 168;
constexpr int tileSpacing = 12;
// Tab bar: tabs start 8 points in; a tab ends with a 16-point release button 6 points from its
// trailing edge; the 22-point add button follows the last tab after 6 points.
constexpr int tabsLeading = 8;
constexpr int releaseSide = 16;
constexpr int releaseTrailing = 6;
constexpr int addGap = 6;
constexpr int addSide = 22;
constexpr int maximumTabWidth = 220;

constexpr std::uint32_t normalState = 1;

// Deadlines: generous, since every wait ends as soon as its condition holds, and the machine may
// be busy with other servers and builds.
constexpr double stepSeconds = 15;
constexpr double startupSeconds = 30;

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool contains(const Rect& r, Point p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The tail of a text file, for failure messages.
std::string fileTail(const std::string& path, std::size_t bytes = 6000) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    return text.size() > bytes ? "..." + text.substr(text.size() - bytes) : text;
}

// A screen area read with GetImage, as 0xRRGGBB pixels.
struct Pixels {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> data;
    std::uint32_t at(int rootX, int rootY) const {
        return data[static_cast<std::size_t>((rootY - y) * width + (rootX - x))];
    }
};

bool sameColour(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

// Where a colour shows in an area: the bounding box of its pixels and how many there are.
struct ColourSpot {
    Rect box;
    int count = 0;
};

ColourSpot findColour(const Pixels& p, std::uint32_t colour) {
    int minX = p.x + p.width, minY = p.y + p.height, maxX = -1, maxY = -1, count = 0;
    for (int y = p.y; y < p.y + p.height; ++y) {
        for (int x = p.x; x < p.x + p.width; ++x) {
            if (!sameColour(p.at(x, y), colour, 8))
                continue;
            ++count;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (count == 0)
        return {};
    return {{static_cast<double>(minX), static_cast<double>(minY),
             static_cast<double>(maxX - minX + 1), static_cast<double>(maxY - minY + 1)},
            count};
}

// The server's answers about windows, titles and pixels, on a connection of our own.
class ServerView {
  public:
    explicit ServerView(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_setup_t* setup = xcb_get_setup(c_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        depth_ = xcb_setup_roots_iterator(setup).data->root_depth;
        lsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
            if (f.data->depth == depth_)
                bitsPerPixel_ = f.data->bits_per_pixel;
        }
    }
    ~ServerView() {
        if (c_)
            xcb_disconnect(c_);
    }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    bool ok() const { return c_ && !xcb_connection_has_error(c_); }
    // GetImage below reads 32-bit little-endian pixels of a 24-bit screen.
    bool pixelsReadable() const { return depth_ == 24 && bitsPerPixel_ == 32 && lsbFirst_; }

    std::vector<std::uint32_t> clientList() { return cardinals(root_, "_NET_CLIENT_LIST", 4096); }

    std::string title(std::uint32_t w) {
        auto r = property(w, atom("_NET_WM_NAME"), 1024);
        if (!r)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    }

    std::optional<std::uint32_t> transientFor(std::uint32_t w) {
        auto v = cardinals(w, "WM_TRANSIENT_FOR", 1);
        if (v.empty())
            return std::nullopt;
        return v[0];
    }

    std::optional<std::uint32_t> wmPid(std::uint32_t w) {
        auto v = cardinals(w, "_NET_WM_PID", 1);
        if (v.empty())
            return std::nullopt;
        return v[0];
    }

    bool hasState(std::uint32_t w, const char* state) {
        auto v = cardinals(w, "_NET_WM_STATE", 64);
        return std::find(v.begin(), v.end(), atom(state)) != v.end();
    }

    std::optional<std::uint32_t> activeWindow() {
        auto v = cardinals(root_, "_NET_ACTIVE_WINDOW", 1);
        if (v.empty())
            return std::nullopt;
        return v[0];
    }

    bool viewable(std::uint32_t w) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr),
            &std::free);
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The client area (without the window manager's frame) in root coordinates.
    std::optional<Rect> clientRect(std::uint32_t w) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> t(
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0),
                                            nullptr),
            &std::free);
        if (!g || !t)
            return std::nullopt;
        return Rect{static_cast<double>(t->dst_x), static_cast<double>(t->dst_y),
                    static_cast<double>(g->width), static_cast<double>(g->height)};
    }

    // What the screen shows in this area (clipped to the screen).
    std::optional<Pixels> grab(const Rect& area) {
        Pixels p;
        p.x = std::max(0, static_cast<int>(area.x));
        p.y = std::max(0, static_cast<int>(area.y));
        p.width = std::min(static_cast<int>(area.x + area.width), screenWidth()) - p.x;
        p.height = std::min(static_cast<int>(area.y + area.height), screenHeight()) - p.y;
        if (p.width <= 0 || p.height <= 0 || !pixelsReadable())
            return std::nullopt;
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> r(
            xcb_get_image_reply(
                c_,
                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(p.x),
                              static_cast<std::int16_t>(p.y), static_cast<std::uint16_t>(p.width),
                              static_cast<std::uint16_t>(p.height), ~0u),
                nullptr),
            &std::free);
        const std::size_t n =
            static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
        if (!r || static_cast<std::size_t>(xcb_get_image_data_length(r.get())) < n * 4)
            return std::nullopt;
        const std::uint8_t* bytes = xcb_get_image_data(r.get());
        p.data.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            p.data[i] = static_cast<std::uint32_t>(bytes[4 * i]) |
                        static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                        static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16;
        }
        return p;
    }

  private:
    int screenWidth() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->width_in_pixels; }
    int screenHeight() {
        return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->height_in_pixels;
    }

    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
            xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return r ? r->atom : XCB_NONE;
    }

    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(std::uint32_t w,
                                                                             xcb_atom_t a,
                                                                             std::uint32_t longs) {
        return {
            xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr),
            &std::free};
    }

    std::vector<std::uint32_t> cardinals(std::uint32_t w, const char* name, std::uint32_t longs) {
        auto r = property(w, atom(name), longs);
        std::vector<std::uint32_t> out;
        if (r && r->format == 32) {
            auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
            out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return out;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t depth_ = 0;
    std::uint8_t bitsPerPixel_ = 0;
    bool lsbFirst_ = false;
};

// The program under test: started with its own environment, its output in a file, and its
// exit status kept.
class ProgramProcess {
  public:
    ProgramProcess() = default;
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;
    ~ProgramProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& setEnv,
               const std::string& outputPath, std::string* error) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            const bool replaced = std::any_of(setEnv.begin(), setEnv.end(), [&](const auto& s) {
                return s.substr(0, s.find('=')) == name;
            });
            if (!replaced)
                env.push_back(entry);
        }
        env.insert(env.end(), setEnv.begin(), setEnv.end());
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
            return false;
        }
        return true;
    }

    pid_t pid() const { return pid_; }
    void signal(int sig) {
        if (pid_ > 0 && !status_)
            kill(pid_, sig);
    }
    // True once the process has ended (and is reaped).
    bool exited() {
        if (status_)
            return true;
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        status_ = status;
        return true;
    }
    std::optional<int> waitStatus() const { return status_; }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct Window {
    std::string name;  // the application's name: the test client's WM_CLASS class
    std::uint32_t colour = 0;
    Client* client = nullptr;
    Rect original;  // outer frame before the program started

    std::uint32_t id() const { return client->windows.at(0); }
};

class EndToEndTest : public X11Test {
  protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure())
            return;
        view = std::make_unique<ServerView>(XServerEnvironment::display());
        ASSERT_TRUE(view->ok());
        ASSERT_TRUE(view->pixelsReadable()) << "the screen is not 24-bit with 32-bit pixels";
        char dir[] = "/tmp/nestora-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        std::filesystem::create_directories(home + "/config");
        // The window manager announces itself on the root window before it handles requests,
        // and what reaches it in between is lost (a window mapped then is never managed). A
        // desktop switch, asked for again until it happens, shows that it handles them now.
        for (std::uint32_t desktopIndex : {1u, 0u}) {
            double asked = -1;
            ASSERT_TRUE(waitUntil(
                [&] {
                    if (raw->currentDesktop() == desktopIndex)
                        return true;
                    if (steadyNow() - asked >= 0.25) {
                        raw->setCurrentDesktop(desktopIndex);
                        asked = steadyNow();
                    }
                    return false;
                },
                startupSeconds))
                << "the window manager does not switch desktops";
        }
    }

    void TearDown() override {
        if (HasFailure()) {
            std::fprintf(stderr, "--- program output (%s/output.log):\n%s\n--- trace log:\n%s\n",
                         home.c_str(), fileTail(home + "/output.log").c_str(),
                         fileTail(tracePath()).c_str());
        }
        program.reset();  // kills it when the test ended early
        X11Test::TearDown();
        if (!home.empty() && !HasFailure())
            std::filesystem::remove_all(home);
    }

    std::string tracePath() const { return home + "/trace.log"; }

    // Waits for a condition, processing the backend's events; the condition is looked at again
    // at least every 50 ms, since not everything it reads (files, processes) wakes the loop.
    bool waitUntil(const std::function<bool()>& pred, double seconds = stepSeconds) {
        const double deadline = steadyNow() + seconds;
        for (;;) {
            const double left = deadline - steadyNow();
            if (left <= 0)
                return pred();
            if (desktop->waitUntil(pred, std::min(0.05, left)))
                return true;
        }
    }

    Window spawnWindow(const std::string& name, std::uint32_t colour, const std::string& geometry) {
        char colourText[8];
        std::snprintf(colourText, sizeof colourText, "%06x", colour);
        Window w{name, colour, nullptr, {}};
        w.client = &spawn({"--title", "E2E " + name, "--class", "nestora-e2e," + name, "--color",
                           colourText, "--geometry", geometry});
        if (w.client->windows.empty()) {
            ADD_FAILURE() << "test client " << name << " has no window";
            return w;
        }
        w.original = raw->outerFrame(w.id()).value_or(Rect{});
        return w;
    }

    void screenshot(const std::string& name) {
        const std::string path = std::string(NESTORA_E2E_OUTPUT_DIR) + "/" + name;
        std::filesystem::remove(path);
        ProgramProcess shot;
        std::string error;
        ASSERT_TRUE(shot.start({NESTORA_SCREENSHOT_PATH, path},
                               {"DISPLAY=" + XServerEnvironment::display(), "QT_QPA_PLATFORM=xcb"},
                               home + "/screenshot.log", &error))
            << error;
        ASSERT_TRUE(waitUntil([&] { return shot.exited(); }, stepSeconds))
            << "the screenshot tool did not finish";
        EXPECT_TRUE(WIFEXITED(*shot.waitStatus()) && WEXITSTATUS(*shot.waitStatus()) == 0)
            << fileTail(home + "/screenshot.log");
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        std::printf("screenshot: %s\n", path.c_str());
    }

    void click(Point p) {
        ASSERT_TRUE(desktop->syntheticInput().post(MouseEventKind::leftDown, p));
        ASSERT_TRUE(desktop->syntheticInput().post(MouseEventKind::leftUp, p));
    }

    // The program's own top-level window: titled "Nestora", its process's, not transient.
    std::optional<std::uint32_t> findZezazizer() {
        for (std::uint32_t w : view->clientList()) {
            if (view->wmPid(w) == static_cast<std::uint32_t>(program->pid()) &&
                view->title(w) == "Nestora" && !view->transientFor(w) && view->viewable(w)) {
                return w;
            }
        }
        return std::nullopt;
    }

    // A window of ours that the window manager shows on top of the zezazizer.
    std::optional<std::uint32_t> findSheet() {
        for (std::uint32_t w : view->clientList()) {
            if (w != zezazizer && view->transientFor(w) == zezazizer && view->viewable(w))
                return w;
        }
        return std::nullopt;
    }

    std::optional<Rect> contentArea() {
        auto client = view->clientRect(zezazizer);
        if (!client)
            return std::nullopt;
        return Rect{client->x + contentInset, client->y + tabBarHeight,
                    client->width - 2 * contentInset, client->height - tabBarHeight - contentInset};
    }

    // A point of the content area that no window stacked above the zezazizer covers.
    std::optional<Point> uncoveredContentPoint() {
        auto area = contentArea();
        if (!area)
            return std::nullopt;
        std::vector<Rect> above;
        const auto stack = raw->stacking();
        auto self = std::find(stack.begin(), stack.end(), zezazizer);
        if (self == stack.end())
            return std::nullopt;
        for (auto it = self + 1; it != stack.end(); ++it) {
            if (!view->viewable(*it))
                continue;
            if (auto f = raw->outerFrame(*it))
                above.push_back(*f);
        }
        const double cx = area->x + area->width / 2, cy = area->y + area->height / 2;
        for (Point p : {Point{cx, cy}, Point{area->x + 40, area->y + 40},
                        Point{area->x + area->width - 40, area->y + area->height - 40},
                        Point{area->x + 40, area->y + area->height - 40},
                        Point{area->x + area->width - 40, area->y + 40}}) {
            if (std::none_of(above.begin(), above.end(),
                             [&](const Rect& r) { return contains(r, p); }))
                return p;
        }
        return std::nullopt;
    }

    // The first tab's extent on the bar's centre line: the run of pixels that differ from the
    // bar's own background, from the tabs' leading inset on. Absent while there is no tab. Its
    // first pixel is the tab's background, the selection colour when it is the only tab.
    struct TabSpot {
        int left = 0, right = 0, centreY = 0;  // right is one past the last pixel
        std::uint32_t background = 0;
    };
    std::optional<Pixels> tabBarCentreRow() {
        auto client = view->clientRect(zezazizer);
        if (!client)
            return std::nullopt;
        return view->grab({client->x, std::floor(client->y + tabBarHeight / 2), client->width, 1});
    }
    std::optional<TabSpot> firstTab() {
        auto row = tabBarCentreRow();
        if (!row)
            return std::nullopt;
        const int y = row->y;
        const std::uint32_t barBackground = row->at(row->x + 3, y);
        const int left = row->x + tabsLeading;
        int x = left + 1;
        while (x < row->x + row->width && row->at(x, y) != barBackground)
            ++x;
        const int width = x - left;
        if (width < 2 * releaseSide + 16 || width > maximumTabWidth)
            return std::nullopt;
        return TabSpot{left, x, y, row->at(left + 2, y)};
    }
    // The selected tab among several: the pixels of the selection colour on the centre line
    // (the tab's leading and trailing insets show it, so the first and last are its edges).
    std::optional<TabSpot> selectedTab(std::uint32_t selection) {
        auto row = tabBarCentreRow();
        if (!row)
            return std::nullopt;
        std::optional<TabSpot> tab;
        for (int x = row->x; x < row->x + row->width; ++x) {
            if (row->at(x, row->y) != selection)
                continue;
            if (!tab)
                tab = TabSpot{x, x + 1, row->y, selection};
            tab->right = x + 1;
        }
        if (tab && tab->right - tab->left < 2 * releaseSide + 16)
            return std::nullopt;
        return tab;
    }

    // Whether the zezazizer has been drawn: a block of its tab bar is one colour.
    bool zezazizerPainted() {
        auto client = view->clientRect(zezazizer);
        if (!client)
            return false;
        auto block = view->grab({client->x + 1, client->y + 1, 6, 6});
        return block && std::all_of(block->data.begin(), block->data.end(),
                                    [&](std::uint32_t p) { return p == block->data[0]; });
    }

    bool framedOver(const Window& w, const Rect& area, double tolerance) {
        auto f = raw->outerFrame(w.id());
        return f && framesClose(*f, area, tolerance);
    }

    bool coversContent(const Window& w) {
        auto area = contentArea();
        return area && framedOver(w, *area, 2.0);
    }

    // Stacking (bottom to top) and the active window, for failure messages.
    std::string windowState() {
        std::ostringstream o;
        o << "stacking";
        for (std::uint32_t id : raw->stacking())
            o << " [" << id << " \"" << view->title(id) << "\" " << describe(raw->outerFrame(id))
              << (view->viewable(id) ? "" : " hidden") << "]";
        o << ", active " << view->activeWindow().value_or(0) << ", content area "
          << describe(contentArea());
        return o.str();
    }

    // The end of an adoption: the window covers the content area, is stacked above the
    // zezazizer and is the active window. A click sent before the program has activated it
    // carries an older time than that activation, and the window manager would then open the
    // picker below it.
    bool adopted(const Window& w) {
        if (!coversContent(w) || view->activeWindow() != w.id())
            return false;
        const auto stack = raw->stacking();
        auto self = std::find(stack.begin(), stack.end(), zezazizer);
        auto other = std::find(stack.begin(), stack.end(), w.id());
        return self != stack.end() && other != stack.end() && other > self;
    }

    bool traceHas(const std::string& needle) {
        std::ifstream in(tracePath());
        for (std::string line; std::getline(in, line);) {
            if (line.find(needle) != std::string::npos)
                return true;
        }
        return false;
    }

    // Opens the picker with a click at `at`, waits for the live thumbnails of the windows
    // `offered` (in the order the tiles show them: by application name) and picks the tile that
    // shows `pick`. Windows already adopted are not offered. The sheet is captured to `shotName`
    // when one is given.
    void pickFromSheet(Point at, const Window& pick, const std::vector<const Window*>& offered,
                       const std::vector<const Window*>& adopted, const std::string& shotName) {
        click(at);
        std::optional<std::uint32_t> sheet;
        ASSERT_TRUE(waitUntil([&] { return (sheet = findSheet()).has_value(); }))
            << "no sheet appeared after a click at " << describe(at);
        EXPECT_TRUE(view->hasState(*sheet, "_NET_WM_STATE_MODAL"))
            << "the sheet is not modal for the zezazizer";
        std::optional<Rect> sheetArea;
        std::vector<ColourSpot> spots(offered.size());
        const bool thumbnails = waitUntil(
            [&] {
                sheetArea = view->clientRect(*sheet);
                if (!sheetArea)
                    return false;
                auto pixels = view->grab(*sheetArea);
                if (!pixels)
                    return false;
                for (std::size_t i = 0; i < offered.size(); ++i) {
                    spots[i] = findColour(*pixels, offered[i]->colour);
                    // A 300 x 200 window shrinks to about 120 x 80 in a 138 x 80 box.
                    if (spots[i].count < 2000)
                        return false;
                }
                return true;
            },
            stepSeconds);
        if (!thumbnails) {
            screenshot("e2e-failed-picker.png");
            for (std::size_t i = 0; i < offered.size(); ++i) {
                ADD_FAILURE() << "thumbnail of " << offered[i]->name << ": " << spots[i].count
                              << " pixels of its colour";
            }
            FAIL() << "the picker did not show every window's live thumbnail";
        }
        if (!shotName.empty())
            screenshot(shotName);
        std::optional<Rect> target;
        for (std::size_t i = 0; i < offered.size(); ++i) {
            const Rect& box = spots[i].box;
            // One thumbnail inside one 144 x 86 preview box, centred in its column of the first
            // row.
            EXPECT_LE(box.width, 144) << offered[i]->name;
            EXPECT_LE(box.height, 86) << offered[i]->name;
            const double fromLeft = box.x + box.width / 2 - (sheetArea->x + sheetMargin);
            EXPECT_NEAR(fromLeft,
                        static_cast<double>(i) * (tileWidth + tileSpacing) + tileWidth / 2.0, 3)
                << offered[i]->name << " is not centred in column " << i;
            EXPECT_NEAR(box.y + box.height / 2, spots[0].box.y + spots[0].box.height / 2, 2)
                << offered[i]->name << " is not in the first row";
            if (offered[i] == &pick)
                target = box;
        }
        if (auto pixels = view->grab(*sheetArea)) {
            for (const Window* w : adopted) {
                EXPECT_EQ(findColour(*pixels, w->colour).count, 0)
                    << w->name
                    << " is adopted but still offered, or covers the picker: " << windowState();
            }
        }
        ASSERT_TRUE(target);
        click({target->x + target->width / 2, target->y + target->height / 2});
        ASSERT_TRUE(waitUntil([&] { return !findSheet(); })) << "the sheet stayed open";
    }

    std::unique_ptr<ServerView> view;
    std::unique_ptr<ProgramProcess> program;
    std::string home;
    std::uint32_t zezazizer = 0;
};

TEST_F(EndToEndTest, PickAdoptReleaseAndQuitRestoringEveryWindow) {
    // Three processes, three distinct frames and colours, none under the content area's centre.
    Window alpha = spawnWindow("NestoraE2EAlpha", 0xd02030, "300x200+20+30");
    Window beta = spawnWindow("NestoraE2EBeta", 0x20a040, "340x230+900+60");
    Window gamma = spawnWindow("NestoraE2EGamma", 0xe09010, "280x210+60+560");
    ASSERT_FALSE(HasFailure());
    const std::vector<const Window*> all{&alpha, &beta, &gamma};
    for (const Window* w : all)
        ASSERT_GT(w->original.width, 0) << w->name;

    program = std::make_unique<ProgramProcess>();
    std::string error;
    ASSERT_TRUE(program->start(
        {NESTORA_PROGRAM_PATH, "-NestoraWelcome", "NO", "-NestoraLogFile", tracePath()},
        {"DISPLAY=" + XServerEnvironment::display(), "HOME=" + home,
         "XDG_CONFIG_HOME=" + home + "/config", "QT_QPA_PLATFORM=xcb"},
        home + "/output.log", &error))
        << error;

    // The program's window appears, framed, in front and drawn.
    std::optional<std::uint32_t> found;
    ASSERT_TRUE(waitUntil([&] { return (found = findZezazizer()).has_value(); }, startupSeconds))
        << "no window titled Nestora appeared";
    zezazizer = *found;
    ASSERT_TRUE(waitUntil([&] {
        return raw->outerFrame(zezazizer) && !raw->stacking().empty() &&
               raw->stacking().back() == zezazizer && zezazizerPainted();
    })) << "the zezazizer is not in front and drawn";
    EXPECT_FALSE(firstTab()) << "a tab shows before anything was adopted";
    screenshot("e2e-1-empty.png");

    // Click the empty content area, pick Alpha's tile: Alpha covers the content area.
    auto at = uncoveredContentPoint();
    ASSERT_TRUE(at) << "every candidate point of the content area is covered";
    pickFromSheet(*at, alpha, all, {}, "e2e-2-picker.png");
    ASSERT_TRUE(waitUntil([&] { return adopted(alpha); }))
        << "Alpha was not adopted: " << windowState();
    EXPECT_TRUE(view->viewable(alpha.id()));
    // Nothing else moved.
    EXPECT_EQ(raw->outerFrame(beta.id()), beta.original);
    EXPECT_EQ(raw->outerFrame(gamma.id()), gamma.original);

    // The tab shows, and the trace log recorded the pin.
    std::optional<TabSpot> tab;
    ASSERT_TRUE(waitUntil([&] { return (tab = firstTab()).has_value(); })) << "no tab appeared";
    EXPECT_TRUE(waitUntil([&] { return traceHas("PIN [layout] app=NestoraE2EAlpha"); }))
        << "no pin of Alpha in the trace log";

    // Its release button hands Alpha back to exactly where it was, and the tab goes.
    click({tab->right - releaseTrailing - releaseSide / 2.0, static_cast<double>(tab->centreY)});
    ASSERT_TRUE(waitUntil([&] { return raw->outerFrame(alpha.id()) == alpha.original; }))
        << "Alpha is at " << describe(raw->outerFrame(alpha.id())) << ", it came from "
        << describe(alpha.original);
    EXPECT_TRUE(waitUntil([&] { return !firstTab(); })) << "the tab stayed";
    EXPECT_TRUE(waitUntil(
        [&] { return traceHas("RESTORE app=NestoraE2EAlpha to " + describe(alpha.original)); }));
    EXPECT_TRUE(view->viewable(alpha.id()));

    // The empty content area again: Beta. Then the add button beside Beta's tab: Gamma.
    at = uncoveredContentPoint();
    ASSERT_TRUE(at) << "every candidate point of the content area is covered";
    pickFromSheet(*at, beta, all, {}, "");
    ASSERT_TRUE(waitUntil([&] { return adopted(beta); }))
        << "Beta was not adopted: " << windowState();
    ASSERT_TRUE(waitUntil([&] { return (tab = firstTab()).has_value(); })) << "no tab for Beta";
    pickFromSheet({tab->right + addGap + addSide / 2.0, static_cast<double>(tab->centreY)}, gamma,
                  {&alpha, &gamma}, {&beta}, "");
    ASSERT_TRUE(waitUntil([&] { return adopted(gamma); }))
        << "Gamma was not adopted: " << windowState();
    // Gamma's tab is the selected one, and not the first (Beta's, now narrower: unselected titles
    // are not bold).
    const TabSpot betaTab = *tab;
    std::optional<TabSpot> gammaTab;
    EXPECT_TRUE(waitUntil([&] {
        gammaTab = selectedTab(betaTab.background);
        return zezazizerPainted() && gammaTab &&
               gammaTab->left >= betaTab.left + 2 * releaseSide + 16;
    })) << "no selected tab after Beta's";
    screenshot("e2e-3-tabs.png");
    EXPECT_EQ(raw->outerFrame(alpha.id()), alpha.original) << "a released window moved";

    // SIGTERM: the program hands both windows back and exits cleanly.
    program->signal(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return program->exited(); }, stepSeconds))
        << "the program did not end after SIGTERM";
    const int status = *program->waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    for (const Window* w : {&beta, &gamma}) {
        EXPECT_TRUE(waitUntil([&] {
            return raw->outerFrame(w->id()) == w->original && view->viewable(w->id()) &&
                   raw->wmState(w->id()) == normalState;
        })) << w->name
            << " is at " << describe(raw->outerFrame(w->id())) << ", it came from "
            << describe(w->original) << (view->viewable(w->id()) ? "" : " (not shown)");
        EXPECT_TRUE(traceHas("RESTORE app=" + w->name + " to " + describe(w->original))) << w->name;
    }
    // Nothing was closed: every client is still running and its window still managed.
    for (const Window* w : all) {
        EXPECT_TRUE(managed(w->id())) << w->name;
        EXPECT_EQ(kill(w->client->pid(), 0), 0) << w->name;
    }
}

}  // namespace
}  // namespace x11test
}  // namespace nestora

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new nestora::x11test::XServerEnvironment);
    return RUN_ALL_TESTS();
}
