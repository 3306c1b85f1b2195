// The X11 backend's window operations, through the real AX class, against real windows of the
// test client under openbox on Xvfb. Geometry is checked against the server's own answers.
#include <signal.h>

#include <algorithm>
#include <cmath>

#include "X11Fixture.h"
#include "platform/x11/X11Decode.h"
#include "windowcontrol/Geometry.h"
#include "windowcontrol/WindowLookup.h"

namespace nestora::x11test {
namespace {

using X11AXTest = X11Test;

// Compares the backend's frame read with the server's outer frame for a fresh window, then writes
// an exact frame and checks it through the cached read and through the server.
TEST_F(X11AXTest, FrameReadMatchesTheServerAndExactSetFrameLands) {
    Client& c = spawn({"--geometry", "320x240+40+60"});
    ASSERT_EQ(c.windows.size(), 1u);
    auto frame = ax->frame(c.element());
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, raw->outerFrame(c.windows[0]));

    const Rect target{200, 150, 640, 480};
    ASSERT_TRUE(ax->setFrame(c.element(), target));
    EXPECT_EQ(ax->frame(c.element()), target);  // read right after the write
    EXPECT_EQ(raw->outerFrame(c.windows[0]), target);
}

// Inside a WriteBurst the requested frame must be visible at once, to both the element read and
// the window-server lookup. The round-trip counter is compared only after the burst scope has
// closed, so the writes, the reads and the end of the burst together must add no round trip.
TEST_F(X11AXTest, ReadsInAWriteBurstSeeTheRequestAndNeverWait) {
    Client& c = spawn({"--geometry", "320x240+40+60"});
    ASSERT_EQ(c.windows.size(), 1u);
    const Rect target{300, 200, 500, 400};
    const std::uint64_t before = desktop->roundTrips();
    {
        // The burst lives only until the closing brace below; the later reads run outside it.
        WriteBurst burst(ax->platform());
        ASSERT_TRUE(ax->setFrameFast(c.element(), target));
        // The read and the window list agree on the geometry as requested, with no round trip,
        // whether or not the window manager has applied it yet.
        EXPECT_EQ(ax->frame(c.element()), target);
        auto found = findWindowNumber(desktop->windowServer(), c.pid(), target, 0);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->windowNumber, c.windows[0]);
    }
    EXPECT_EQ(desktop->roundTrips(), before);
    // Outside the burst a read waits until the server holds what was asked.
    EXPECT_EQ(ax->frame(c.element()), target);
    EXPECT_EQ(raw->outerFrame(c.windows[0]), target);
}

// Runs one case per window kind, each with its own client. Here "standard" means the test expects
// standardWindows to return something. The minimized dialog expects true while the plain dialog
// expects false, so minimizing alone changes that answer for a dialog.
TEST_F(X11AXTest, ListsWindowsOfEveryKindMinimizedAndOnOtherDesktops) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool minimize;
        bool onCurrentDesktop;
        bool standard;
    };
    const Case cases[] = {
        {"plain", {}, false, true, true},
        {"untyped", {"--type", "none"}, false, true, true},
        {"dialog", {"--type", "dialog"}, false, true, false},
        {"utility", {"--type", "utility"}, false, true, false},
        {"minimized dialog", {"--type", "dialog"}, true, true, true},
        {"minimized plain", {}, true, true, true},
        {"other desktop", {"--desktop", "2"}, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The second argument tells spawn whether the new window is expected on the current
        // desktop; the "other desktop" case passes false.
        Client& c = spawn(k.options, k.onCurrentDesktop);
        ASSERT_EQ(c.windows.size(), 1u);
        if (k.minimize) {
            // Minimizes through the generic attribute setter rather than a helper. It then waits
            // twice, first for the backend to report the window as minimized and then for the
            // server's WM_STATE to reach the value the test uses for minimized.
            ASSERT_EQ(ax->platform().setAttribute(c.element(), axname::minimized, true),
                      axerr::success);
            EXPECT_TRUE(waitFor([&] { return ax->isMinimized(c.element()); }));
            EXPECT_TRUE(waitFor([&] { return raw->wmState(c.windows[0]) == 3u; }));
        }
        // Every kind, whether minimized or on another desktop, must still be listed by
        // windows(pid), as exactly its one element.
        EXPECT_EQ(ax->windows(c.pid()), AXElementList{c.element()});
        AXElementList standard = ax->standardWindows(c.pid());
        EXPECT_EQ(!standard.empty(), k.standard);
        EXPECT_EQ(ax->isMinimized(c.element()), k.minimize);
        // A window counts as on screen only when it is on the current desktop and not minimized.
        // For example, "minimized plain" gives true && !true, which is false.
        EXPECT_EQ(onScreen(c.windows[0]), k.onCurrentDesktop && !k.minimize);
        EXPECT_TRUE(ax->isAlive(c.element()));
    }
    // Checked once after all cases: none of them may have written a log line.
    EXPECT_TRUE(log.lines.empty());
}

// For each set of size hints, asks for a frame and works out the frame the window manager should
// settle on. The read made immediately after setFrame must already match that frame, as must the
// server.
TEST_F(X11AXTest, SizeHintsClampTheFrameAndTheReadRightAfterSetFrameSeesIt) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Size client;  // the client size the options make
        Rect target;
        std::function<Size(Size)> expectClient;  // from the client size the target asks for
    };
    const Case cases[] = {
        {"minimum 1000x700",
         {"--min", "1000x700", "--geometry", "1000x700+10+10"},
         {1000, 700},
         {100, 40, 880, 572},
         [](Size) {
             // The 880x572 target frame asks for less than the 1000x700 minimum, so the client
             // size is clamped up to the minimum.
             return Size{1000, 700};
         }},
        {"increments 7x13 from base 4x4",
         {"--inc", "7x13", "--base", "4x4", "--geometry", "319x212+10+10"},
         {319, 212},
         {120, 90, 500, 400},
         [](Size s) {
             // With no decoration, a 500x400 target asks for 500x400. The width becomes 4 +
             // floor(496/7)*7 = 4 + 70*7 = 494, and the height becomes 4 + floor(396/13)*13 = 4 +
             // 30*13 = 394.
             return Size{4 + std::floor((s.width - 4) / 7) * 7,
                         4 + std::floor((s.height - 4) / 13) * 13};
         }},
        {"maximum 400x300",
         {"--max", "400x300", "--geometry", "200x150+10+10"},
         {200, 150},
         {300, 200, 900, 600},
         [](Size) {
             // The 900x600 target asks for more than the maximum, so the client size is clamped
             // down to 400x300.
             return Size{400, 300};
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Client& c = spawn(k.options);
        ASSERT_EQ(c.windows.size(), 1u);
        auto before = ax->frame(c.element());
        ASSERT_TRUE(before);
        // The frame minus the known client size gives the decoration extents, which are then taken
        // off the target and added back after the hint rule has been applied.
        double ew = before->width - k.client.width, eh = before->height - k.client.height;
        Size asked{k.target.width - ew, k.target.height - eh};
        Size client = k.expectClient(asked);
        // The position is expected exactly as asked; only the size follows the hints.
        Rect expected{k.target.x, k.target.y, client.width + ew, client.height + eh};
        EXPECT_TRUE(ax->setFrame(c.element(), k.target));
        EXPECT_EQ(ax->frame(c.element()), expected);
        EXPECT_EQ(raw->outerFrame(c.windows[0]), expected);
        // No case here pins the minimum equal to the maximum, so the size remains settable.
        EXPECT_EQ(ax->isSettable(axname::size, c.element()).settable, true);
    }
}

// When the minimum equals the maximum, the size query still succeeds but reports the size as not
// settable, while position stays settable.
TEST_F(X11AXTest, FixedSizeIsNotSettableAndMovesStillWork) {
    Client& c = spawn({"--min", "400x300", "--max", "400x300", "--geometry", "400x300+30+30"});
    ASSERT_EQ(c.windows.size(), 1u);
    AXSettableResult size = ax->isSettable(axname::size, c.element());
    EXPECT_EQ(size.error, axerr::success);
    EXPECT_FALSE(size.settable);
    EXPECT_TRUE(ax->isSettable(axname::position, c.element()).settable);
    auto before = ax->frame(c.element());
    ASSERT_TRUE(before);

    EXPECT_TRUE(ax->setPosition(c.element(), {310, 220}));
    // The move keeps the frame's width and height as they were before.
    EXPECT_EQ(ax->frame(c.element()), (Rect{310, 220, before->width, before->height}));
    // A frame write on it moves it and keeps its size.
    EXPECT_TRUE(ax->setFrame(c.element(), {100, 80, 900, 600}));
    EXPECT_EQ(ax->frame(c.element()), (Rect{100, 80, before->width, before->height}));
    EXPECT_EQ(raw->outerFrame(c.windows[0]), (Rect{100, 80, before->width, before->height}));
}

// The window is maximized straight on the server, bypassing the backend. The backend therefore
// learns of it only through what it reads back.
TEST_F(X11AXTest, AMaximizedWindowLeavesThatStateToMove) {
    Client& c = spawn({"--geometry", "300x200+60+70"});
    ASSERT_EQ(c.windows.size(), 1u);
    raw->maximize(c.windows[0]);
    // Maximized on the server; then one round trip brings the cache everything the server had
    // done by then (the state and the extents, not only the geometry).
    ASSERT_TRUE(waitFor([&] {
        auto f = ax->frame(c.element());
        return raw->hasState(c.windows[0], "_NET_WM_STATE_MAXIMIZED_VERT") && f &&
               f->width == 1280 && raw->outerFrame(c.windows[0]) == f;
    }));
    desktop->sync();
    const Rect target{150, 120, 500, 400};
    // Even though the window is maximized, the written frame is expected to land exactly on both
    // the read and the server.
    EXPECT_TRUE(ax->setFrame(c.element(), target));
    EXPECT_EQ(ax->frame(c.element()), target);
    EXPECT_EQ(raw->outerFrame(c.windows[0]), target);
}

// Switches full screen on and off, checking the settable flags and the frame at each stage. It
// then checks a client that starts in full screen.
TEST_F(X11AXTest, FullScreenSetAndUnsetWithTheSettableChecks) {
    Client& c = spawn({"--geometry", "300x200+60+70"});
    ASSERT_EQ(c.windows.size(), 1u);
    auto original = ax->frame(c.element());
    ASSERT_TRUE(original);
    // The full screen frame is expected to equal the screen frame used by the screens test.
    const Rect screen{0, 0, 1280, 800};
    EXPECT_TRUE(ax->isSettable(axname::fullScreen, c.element()).settable);
    EXPECT_TRUE(ax->isSettable(axname::position, c.element()).settable);
    EXPECT_FALSE(ax->isFullScreen(c.element()));

    ASSERT_TRUE(ax->setFullScreen(c.element(), true));
    EXPECT_TRUE(waitFor([&] {
        // While the window is full screen, position is reported as not settable.
        return ax->isFullScreen(c.element()) && ax->frame(c.element()) == screen &&
               !ax->isSettable(axname::position, c.element()).settable;
    }));
    // A move of a full-screen window is predicted to change nothing: it is neither sent nor
    // waited for.
    std::uint64_t trips = desktop->roundTrips();
    // The move still reports success, even though the frame stays the screen frame and no round
    // trip is spent on it.
    EXPECT_TRUE(ax->setPosition(c.element(), {10, 10}));
    EXPECT_EQ(ax->frame(c.element()), screen);
    EXPECT_EQ(desktop->roundTrips(), trips);

    // Leaving full screen must bring back the exact frame the window had before it entered.
    ASSERT_TRUE(ax->setFullScreen(c.element(), false));
    EXPECT_TRUE(waitFor([&] {
        return !ax->isFullScreen(c.element()) && ax->frame(c.element()) == original &&
               ax->isSettable(axname::position, c.element()).settable;
    }));

    // This client asks for full screen at start-up through its own option, not through the
    // backend.
    Client& started = spawn({"--fullscreen"});
    ASSERT_EQ(started.windows.size(), 1u);
    EXPECT_TRUE(waitFor([&] { return ax->isFullScreen(started.element()); }));
    EXPECT_EQ(ax->frame(started.element()), screen);
}

// Writing back the frame just read, with either setFrame or setFrameFast, must not cost a round
// trip.
TEST_F(X11AXTest, RequestThatChangesNothingIsNotSentNorWaitedFor) {
    Client& c = spawn({"--geometry", "300x200+60+70"});
    ASSERT_EQ(c.windows.size(), 1u);
    auto frame = ax->frame(c.element());
    ASSERT_TRUE(frame);
    std::uint64_t trips = desktop->roundTrips();
    EXPECT_TRUE(ax->setFrame(c.element(), *frame));
    EXPECT_TRUE(ax->setFrameFast(c.element(), *frame));
    EXPECT_EQ(ax->frame(c.element()), frame);
    EXPECT_EQ(desktop->roundTrips(), trips);
}

TEST_F(X11AXTest, RaiseBringsToFrontAlsoFromAnotherDesktop) {
    Client& a = spawn({"--geometry", "300x200+100+100", "--title", "A"});
    Client& b = spawn({"--geometry", "300x200+150+150", "--title", "B"});
    ASSERT_EQ(a.windows.size(), 1u);
    ASSERT_EQ(b.windows.size(), 1u);
    // B was spawned last, so it is expected to start at the front.
    EXPECT_TRUE(waitFor([&] { return frontToBack(true).front() == b.windows[0]; }));

    ASSERT_TRUE(ax->raise(a.element()));
    EXPECT_TRUE(waitFor([&] { return frontToBack(true).front() == a.windows[0]; }));
    // raw->stacking() runs in the reverse order of the window list (see the order check in the
    // window-list test), so its last entry is the topmost window.
    EXPECT_EQ(raw->stacking().back(), a.windows[0]);
    // The top window answers for a point both cover.
    AXReadResult hit = desktop->accessibility().elementAtPosition({200, 200});
    EXPECT_EQ(hit.error, axerr::success);
    // If the hit is not an element, get_if yields 0, so the check fails instead of throwing.
    EXPECT_EQ(std::get_if<AXElement>(&hit.value) ? std::get<AXElement>(hit.value).id : 0u,
              a.windows[0]);

    // This window starts on desktop 2, so it is not on screen before the raise.
    Client& away = spawn({"--desktop", "2", "--geometry", "300x200+120+120"}, false);
    ASSERT_EQ(away.windows.size(), 1u);
    EXPECT_FALSE(onScreen(away.windows[0]));
    ASSERT_TRUE(ax->raise(away.element()));
    // The emptiness test protects the call to front() in case the list is empty while the raise is
    // still being applied.
    EXPECT_TRUE(waitFor([&] {
        auto front = frontToBack(true);
        return !front.empty() && front.front() == away.windows[0];
    }));
    EXPECT_EQ(raw->currentDesktop(), 0u);  // the window came here, not we there
}

// The test client is made to exit with SIGUSR1. After that, every read and write on its element
// must fail.
TEST_F(X11AXTest, IsAliveTurnsFalseOnceTheClientHasExited) {
    Client& c = spawn({});
    ASSERT_EQ(c.windows.size(), 1u);
    EXPECT_TRUE(ax->isAlive(c.element()));
    c.process.signal(SIGUSR1);
    EXPECT_TRUE(waitFor([&] { return !ax->isAlive(c.element()); }));
    // Once the client is gone, the attribute read reports invalidUIElement, the frame read is
    // empty, and setFrame and raise both return false.
    EXPECT_EQ(ax->platform().copyAttribute(c.element(), axname::role).error,
              axerr::invalidUIElement);
    EXPECT_EQ(ax->frame(c.element()), std::nullopt);
    EXPECT_FALSE(ax->setFrame(c.element(), {0, 0, 100, 100}));
    EXPECT_FALSE(ax->raise(c.element()));
}

TEST_F(X11AXTest, TitleChangeIsSeen) {
    Client& c = spawn({"--title", "First", "--retitle", "400:Second \xE2\x9C\x93"});
    ASSERT_EQ(c.windows.size(), 1u);
    // The first title is read straight after spawn; the later change is waited for.
    EXPECT_EQ(ax->title(c.element()), "First");
    EXPECT_TRUE(waitFor([&] { return ax->title(c.element()) == "Second \xE2\x9C\x93"; }));
}

// Checks the window list against the server's stacking order and checks the per-window fields,
// with one window here, one on desktop 3, and a dock.
TEST_F(X11AXTest, WindowListOrderLayersAndOnScreenFlagsAcrossDesktops) {
    Client& here = spawn({"--title", "Here", "--geometry", "300x200+10+10"});
    Client& there = spawn({"--title", "There", "--desktop", "3"}, false);
    Client& dock = spawn({"--type", "dock", "--geometry", "1280x30+0+770"});
    ASSERT_EQ(here.windows.size(), 1u);
    ASSERT_EQ(there.windows.size(), 1u);
    ASSERT_EQ(dock.windows.size(), 1u);

    auto all = desktop->windowServer().windowList(0);
    ASSERT_TRUE(all);
    std::vector<std::uint32_t> serverOrder = raw->stacking();
    std::vector<std::uint32_t> listed;
    for (const WindowInfo& w : *all)
        listed.push_back(static_cast<std::uint32_t>(*w.number));
    // The list must be the server's stacking order reversed.
    EXPECT_EQ(listed, std::vector<std::uint32_t>(serverOrder.rbegin(), serverOrder.rend()));

    // Returns a pointer into *all, which stays valid as long as all lives.
    auto find = [&](std::uint32_t id) -> const WindowInfo* {
        for (const WindowInfo& w : *all) {
            if (w.number == id)
                return &w;
        }
        return nullptr;
    };
    const WindowInfo* h = find(here.windows[0]);
    const WindowInfo* t = find(there.windows[0]);
    const WindowInfo* d = find(dock.windows[0]);
    ASSERT_TRUE(h && t && d);
    EXPECT_TRUE(h->onScreen);
    EXPECT_FALSE(t->onScreen);
    // Compares the layer numbers the list reports for an ordinary window and for the dock.
    EXPECT_EQ(h->layer, 0);
    EXPECT_EQ(d->layer, 20);
    EXPECT_EQ(h->ownerPid, here.pid());
    EXPECT_EQ(h->name, "Here");
    EXPECT_EQ(h->bounds, raw->outerFrame(here.windows[0]));

    // frontToBack(true) is expected to include the window on this desktop and leave out the one on
    // desktop 3.
    std::vector<std::uint32_t> visible = frontToBack(true);
    EXPECT_NE(std::find(visible.begin(), visible.end(), here.windows[0]), visible.end());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), there.windows[0]), visible.end());
}

// findWindowNumber is given the target's pid and frame together with z. Its flag is true while z
// is in front of the target and false once z is ordered below it.
TEST_F(X11AXTest, FindWindowNumberSeesWhetherTheZezazizerIsInFront) {
    Client& own = spawn({"--title", "Zezazizer", "--geometry", "600x400+50+50"});
    Client& target = spawn({"--title", "Target", "--geometry", "400x300+100+100"});
    ASSERT_EQ(own.windows.size(), 1u);
    ASSERT_EQ(target.windows.size(), 1u);
    std::uint32_t z = own.windows[0], t = target.windows[0];
    auto frame = ax->frame(target.element());
    ASSERT_TRUE(frame);

    ASSERT_TRUE(ax->raise(own.element()));
    ASSERT_TRUE(waitFor([&] { return frontToBack(true).front() == z; }));
    EXPECT_EQ(findWindowNumber(desktop->windowServer(), target.pid(), *frame, z),
              (WindowLookup{t, true}));

    // Puts z just below t; the wait below expects t first and z second.
    desktop->orderBelow(z, t);
    ASSERT_TRUE(waitFor([&] {
        auto order = frontToBack(true);
        return order.size() >= 2 && order[0] == t && order[1] == z;
    }));
    EXPECT_EQ(findWindowNumber(desktop->windowServer(), target.pid(), *frame, z),
              (WindowLookup{t, false}));
    // The frame of a window that is not there finds nothing.
    EXPECT_EQ(findWindowNumber(desktop->windowServer(), target.pid(), {0, 0, 10, 10}, z),
              std::nullopt);
    // desktop->frameOfWindow must agree with the server's outer frame for z.
    EXPECT_EQ(desktop->frameOfWindow(z), raw->outerFrame(z));
}

// Spawns one client with broken properties and one with zero hints, then checks that the decoded
// title and icon stay consistent and that both windows can still be moved.
TEST_F(X11AXTest, MalformedPropertiesDecodeToSafeValues) {
    Client& bad = spawn({"--bad-icon", "--bad-utf8-title", "--negative-hints"});
    Client& zero = spawn({"--zero-hints", "--geometry", "300x200+40+40"});
    ASSERT_EQ(bad.windows.size(), 1u);
    ASSERT_EQ(zero.windows.size(), 1u);
    std::string title = ax->title(bad.element());
    EXPECT_TRUE(x11::isValidUtf8(title));
    // rfind with position 0 tests for a prefix; on failure the actual title is printed.
    EXPECT_EQ(title.rfind("bad\xEF\xBF\xBD(title", 0), 0u) << title;
    AppRef app = desktop->workspace().application(bad.pid());
    ASSERT_TRUE(app);
    // The window manager may put its own default icon in place of the broken one; either way
    // what comes back is no bigger than the bounds and consistent with its size.
    if (auto icon = app->icon()) {
        EXPECT_LE(icon->width, static_cast<int>(x11::maxIconSide));
        EXPECT_LE(icon->height, static_cast<int>(x11::maxIconSide));
        // argb holds one value per pixel, so its length must be width times height.
        EXPECT_EQ(icon->argb.size(), static_cast<std::size_t>(icon->width * icon->height));
    }
    // Their frames still read and write.
    for (Client* c : {&bad, &zero}) {
        auto f = ax->frame(c->element());
        ASSERT_TRUE(f);
        EXPECT_TRUE(ax->setPosition(c->element(), {f->x + 20, f->y + 10}));
        EXPECT_TRUE(
            waitFor([&] { return raw->outerFrame(c->windows[0]) == ax->frame(c->element()); }));
    }
}

// The client advertises pid 1. Its window must still be attributed to the pid that was spawned,
// both in the element list and in the window list, and must not appear under pid 1.
TEST_F(X11AXTest, ALyingPidIsAttributedToTheRealProcess) {
    Client& liar = spawn({"--pid", "1"});
    ASSERT_EQ(liar.windows.size(), 1u);
    EXPECT_EQ(ax->windows(liar.pid()), AXElementList{liar.element()});
    for (const AXElement& w : ax->windows(1))
        EXPECT_NE(w.id, liar.windows[0]);
    auto list = desktop->windowServer().windowList(0);
    ASSERT_TRUE(list);
    for (const WindowInfo& w : *list) {
        if (w.number == liar.windows[0]) {
            EXPECT_EQ(w.ownerPid, liar.pid());
        }
    }
}

TEST_F(X11AXTest, ScreensCaptureAndSyntheticInput) {
    std::vector<Screen> screens = desktop->screens().screens();
    ASSERT_EQ(screens.size(), 1u);
    // A single screen is expected, with its frame and visible frame both 1280x800 at the origin.
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screens[0].visibleFrame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(desktop->screens().mainScreen(), screens[0]);

    Client& red = spawn({"--color", "ff0000", "--geometry", "200x160+300+200"});
    ASSERT_EQ(red.windows.size(), 1u);
    auto shareable = desktop->screenCapture().shareableWindows();
    ASSERT_TRUE(shareable);
    bool listed = false;
    for (const ShareableWindow& w : *shareable) {
        if (w.number != red.windows[0])
            continue;
        listed = true;
        EXPECT_EQ(w.ownerPid, red.pid());
        // The frame the capture side reports for the window must equal the backend's read.
        EXPECT_EQ(std::optional<Rect>(w.frame), ax->frame(red.element()));
    }
    EXPECT_TRUE(listed);
    // The window's centre is its background colour once it has been drawn into its pixmap.
    EXPECT_TRUE(waitFor([&] {
        // The capture is 20x16. Index 8*20+10 is row 8, column 10, the centre. The mask drops the
        // top byte, leaving 0xFF0000, the --color value.
        auto img = desktop->screenCapture().capture(red.windows[0], 20, 16);
        return img && img->width == 20 && img->height == 16 &&
               (img->argb[8 * 20 + 10] & 0xFFFFFF) == 0xFF0000;
    }));
    ASSERT_EQ(ax->platform().setAttribute(red.element(), axname::minimized, true), axerr::success);
    EXPECT_TRUE(waitFor([&] { return raw->wmState(red.windows[0]) == 3u; }));
    // Once the window is minimized, a capture of it yields nothing.
    EXPECT_EQ(desktop->screenCapture().capture(red.windows[0], 20, 16), std::nullopt);

    // Presses and releases the left button at (640, 10), then waits until the server's pointer is
    // at that point.
    EXPECT_TRUE(desktop->syntheticInput().post(MouseEventKind::leftDown, {640, 10}));
    EXPECT_TRUE(desktop->syntheticInput().post(MouseEventKind::leftUp, {640, 10}));
    EXPECT_TRUE(waitFor([&] { return raw->pointer() == Point{640, 10}; }));
}

}  // namespace
}  // namespace nestora::x11test

// Registers the X server environment before the tests run; gtest takes ownership of the object
// passed to AddGlobalTestEnvironment.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new nestora::x11test::XServerEnvironment);
    return RUN_ALL_TESTS();
}
