// The simulated desktop itself: the rules the logic's tests rely on (sizes, listing per desktop,
// injected errors, full-screen exits, closing and quitting on time, the window list's order and
// flags, slow applications, the Window menu).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/sim/SimDesktop.h"
#include "windowcontrol/AX.h"

namespace nestora {
namespace {

// Owns one SimDesktop and an AX helper built on it. Tests use sim for raw calls and injected
// state, and ax for the higher-level reads the logic uses.
class SimDesktopTest : public ::testing::Test {
  protected:
    // This is a raw attribute read, giving both the error code and the value.
    AXReadResult read(const AXElement& e, const char* attribute) {
        return sim.copyAttribute(e, attribute);
    }
    // Reads the application's windows attribute and returns an empty list when the read fails or
    // the value is not a list. For example, a hidden application yields noValue and so an empty
    // result.
    AXElementList listed(SimApp& app) {
        auto r = read(sim.applicationElement(app.pid()), axname::windows);
        auto* list = std::get_if<AXElementList>(&r.value);
        return list ? *list : AXElementList{};
    }
    // Does a linear search of the window list, taken with the given options, for one window
    // number, and returns nullopt when that number is absent.
    std::optional<WindowInfo> entry(std::uint32_t number, std::uint32_t options = 0) {
        auto list = sim.windowList(options);
        for (const WindowInfo& w : *list) {
            if (w.number == number)
                return w;
        }
        return std::nullopt;
    }

    SimDesktop sim;
    // Members are built in declaration order, so sim exists before ax is constructed from it.
    AX ax{sim, sim};
};

// The window's minimum size is 1000x700 and its maximum 1300x900, and each dimension is clamped on
// its own. A request of 880x572 becomes 1000x700, 1400x1000 becomes 1300x900, and 1100x500 keeps
// its width but rises to 700 in height.
TEST_F(SimDesktopTest, SizeWritesAreClampedAndFixedAttributesRefuseWrites) {
    auto& app = sim.addApp({.name = "Notes"});
    auto w = sim.addWindow(app, {.title = "A",
                                 .frame = {10, 40, 1200, 800},
                                 .minSize = Size{1000, 700},
                                 .maxSize = Size{1300, 900}});
    struct Case {
        Size asked;
        Size got;
    } cases[] = {{{880, 572}, {1000, 700}},
                 {{1400, 1000}, {1300, 900}},
                 {{1100, 500}, {1100, 700}},
                 {{1250, 850}, {1250, 850}}};
    for (const Case& c : cases) {
        // A clamped write still reports success.
        EXPECT_EQ(sim.setAttribute(w, axname::size, c.asked), axerr::success);
        EXPECT_EQ(sim.window(w).frame.size(), c.got) << describe(c.asked);
    }
    // A value that is not a size, or not a number, is refused and changes nothing.
    EXPECT_EQ(sim.setAttribute(w, axname::size, Point{1, 2}), axerr::illegalArgument);
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sim.setAttribute(w, axname::position, Point{nan, 0}), axerr::illegalArgument);
    // The frame is that of the last accepted write, 1250x850, at the window's original origin.
    EXPECT_EQ(sim.window(w).frame, (Rect{10, 40, 1250, 850}));

    auto fixed = sim.addWindow(
        app, {.frame = {0, 30, 400, 300}, .positionSettable = false, .sizeSettable = false});
    EXPECT_EQ(sim.isAttributeSettable(fixed, axname::size).settable, false);
    EXPECT_EQ(sim.isAttributeSettable(fixed, axname::position).settable, false);
    EXPECT_EQ(sim.isAttributeSettable(w, axname::size).settable, true);
    // Writes to attributes that cannot be set fail with failure rather than illegalArgument.
    EXPECT_EQ(sim.setAttribute(fixed, axname::size, Size{10, 10}), axerr::failure);
    EXPECT_EQ(sim.setAttribute(fixed, axname::position, Point{5, 5}), axerr::failure);
    EXPECT_EQ(sim.window(fixed).frame, (Rect{0, 30, 400, 300}));
    // Refused writes are counted too: the four loop writes, the Point given as a size, and the
    // fixed window's write make 6.
    EXPECT_EQ(sim.calls("setAttribute:AXSize"), 6);
    EXPECT_EQ(sim.callsOn(fixed, "setAttribute:AXSize"), 1);
}

TEST_F(SimDesktopTest, WindowsAreListedForTheShowingDesktopPlusMinimizedOnes) {
    auto& app = sim.addApp({.name = "Mail"});
    DesktopId other = sim.addDesktop();
    auto here = sim.addWindow(app, {.title = "here"});
    auto there = sim.addWindow(app, {.title = "there", .desktop = other});
    auto docked = sim.addWindow(app, {.title = "docked", .minimized = true, .desktop = other});
    auto panel = sim.addWindow(app, {.title = "panel", .subrole = "AXFloatingWindow"});

    // The panel is listed because it is the newest window. "docked" is listed because it is
    // minimized, even though its desktop is elsewhere, while "there" is not listed.
    // standardWindows then drops the panel by its subrole.
    EXPECT_EQ(listed(app), (AXElementList{panel, docked, here}));  // front to back
    EXPECT_EQ(ax.standardWindows(app.pid()), (AXElementList{docked, here}));

    sim.switchToDesktop(other);
    // On the other desktop, the minimized window is still listed, now alongside "there".
    EXPECT_EQ(listed(app), (AXElementList{docked, there}));

    // Hidden: nothing is listed, and the read fails with "no value" (one log line from AX).
    ASSERT_TRUE(app.hide());
    auto r = read(sim.applicationElement(app.pid()), axname::windows);
    EXPECT_EQ(r.error, axerr::noValue);
    EXPECT_TRUE(ax.windows(app.pid()).empty());
    EXPECT_EQ(sim.logLines(),
              (std::vector<std::string>{"AX windows(pid:" + std::to_string(app.pid()) +
                                        ") failed err=-25212"}));
    // ...while its windows stay alive for whoever holds them.
    EXPECT_TRUE(ax.isAlive(there));
    ASSERT_TRUE(app.unhide());
    // After unhiding, the two windows listed are "docked" and "there", since the other desktop is
    // still showing.
    EXPECT_EQ(listed(app).size(), 2u);
}

// Errors are injected per window and per attribute or action, so each call fails only where it was
// told to.
TEST_F(SimDesktopTest, FailuresComeFromTrustClosingAndInjection) {
    auto& app = sim.addApp({.name = "Pages"});
    auto w = sim.addWindow(app, {.title = "Doc", .frame = {5, 30, 600, 400}});
    sim.window(w).readErrors["AXSize"] = axerr::cannotComplete;
    sim.window(w).writeErrors["AXPosition"] = axerr::failure;
    sim.window(w).actionErrors["AXRaise"] = axerr::cannotComplete;
    sim.window(w).settableErrors["AXPosition"] = axerr::cannotComplete;

    // Only the AXSize read was given an error, so position reads still succeed.
    EXPECT_EQ(read(w, axname::position).error, axerr::success);
    // A frame needs both reads, so one failed read gives no frame at all.
    EXPECT_EQ(ax.frame(w), std::nullopt);  // position readable, size not
    // setFrame reports failure because the position write fails, but the size write is applied
    // independently. The origin therefore stays at 5,30 while the size becomes 500x300.
    EXPECT_FALSE(ax.setFrame(w, {0, 30, 500, 300}));
    EXPECT_EQ(sim.window(w).frame, (Rect{5, 30, 500, 300})) << "size writes still happen";
    EXPECT_EQ(sim.performAction(w, axname::raiseAction), axerr::cannotComplete);
    EXPECT_EQ(sim.isAttributeSettable(w, axname::position).error, axerr::cannotComplete);
    // Three AX writes are recorded, and the second one is the failed position write.
    ASSERT_EQ(sim.axWrites().size(), 3u);
    EXPECT_EQ(sim.axWrites()[1].attribute, "AXPosition");
    EXPECT_EQ(sim.axWrites()[1].result, axerr::failure);

    sim.setTrusted(false);
    EXPECT_EQ(read(w, axname::role).error, axerr::apiDisabled);
    // Asking with the prompt flag counts one trust prompt.
    EXPECT_FALSE(sim.isProcessTrusted(true));
    EXPECT_EQ(sim.trustPrompts(), 1);
    // Trust is restored so that the errors below come from closing alone.
    sim.setTrusted(true);

    // A closed window fails every call as an invalid element, whatever was injected.
    sim.closeWindow(w);
    // Closing takes precedence over injection: AXSize, which had a read error injected, now fails
    // as an invalid element instead.
    EXPECT_EQ(read(w, axname::role).error, axerr::invalidUIElement);
    EXPECT_EQ(read(w, axname::size).error, axerr::invalidUIElement);
    EXPECT_EQ(sim.setAttribute(w, axname::size, Size{1, 1}), axerr::invalidUIElement);
    EXPECT_EQ(sim.performAction(w, axname::raiseAction), axerr::invalidUIElement);
    EXPECT_EQ(sim.isAttributeSettable(w, axname::size).error, axerr::invalidUIElement);
}

// A window created in full screen gets a desktop of its own. The home desktop does not list it,
// and the window list marks it off-screen with bounds covering the default 1440x900 screen.
TEST_F(SimDesktopTest, FullScreenWindowLivesOnItsOwnDesktopAndLeavesAfterItsDelay) {
    auto& app = sim.addApp({.name = "Keynote"});
    Rect windowed{100, 80, 900, 600};
    auto w = sim.addWindow(
        app, {.title = "Talk", .frame = windowed, .fullScreen = true, .fullScreenExitDelay = 0.5});
    DesktopId home = sim.currentDesktop();
    EXPECT_NE(sim.window(w).desktop, home);
    EXPECT_TRUE(listed(app).empty());
    auto info = entry(sim.window(w).number);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->onScreen);
    EXPECT_EQ(info->bounds, (Rect{0, 0, 1440, 900})) << "it covers its screen";

    // The user (or an activation) goes to its desktop; there it is listed and fixed in place.
    ASSERT_TRUE(app.activate());
    // Activating the application switches the current desktop to the window's desktop.
    EXPECT_EQ(sim.currentDesktop(), sim.window(w).desktop);
    EXPECT_EQ(listed(app), AXElementList{w});
    EXPECT_FALSE(sim.isAttributeSettable(w, axname::position).settable);

    ASSERT_EQ(sim.setAttribute(w, axname::fullScreen, false), axerr::success);
    // The exit completes only after the full 0.5 s delay. At 0.49 s the window is still full
    // screen and fixed, while at 0.5 s its windowed frame returns and the user is back on the home
    // desktop.
    sim.queue().advance(0.49);
    EXPECT_TRUE(ax.isFullScreen(w));
    EXPECT_FALSE(sim.isAttributeSettable(w, axname::position).settable);
    sim.queue().advance(0.01);
    EXPECT_FALSE(ax.isFullScreen(w));
    EXPECT_TRUE(sim.isAttributeSettable(w, axname::position).settable);
    EXPECT_EQ(sim.window(w).frame, windowed);
    EXPECT_EQ(sim.currentDesktop(), home) << "back with the window where it came from";
    EXPECT_EQ(listed(app), AXElementList{w});

    // Back in on request, onto a new desktop the user is taken to.
    ASSERT_TRUE(ax.setFullScreen(w, true));
    EXPECT_TRUE(ax.isFullScreen(w));
    EXPECT_NE(sim.currentDesktop(), home);
}

TEST_F(SimDesktopTest, FullScreenExitThatLagsOrNeverHappens) {
    auto& app = sim.addApp({.name = "Game"});
    // With fullScreenReadsFalseEarly, the attribute reads false at once, yet position stays
    // unsettable until the 1.0 s delay passes.
    auto early = sim.addWindow(
        app, {.fullScreen = true, .fullScreenExitDelay = 1.0, .fullScreenReadsFalseEarly = true});
    // With a nullopt delay the exit never completes, even after 60 s.
    auto never = sim.addWindow(app, {.fullScreen = true, .fullScreenExitDelay = std::nullopt});
    // A window whose full-screen attribute cannot be set refuses the write with failure and stays
    // full screen.
    auto fixed = sim.addWindow(app, {.fullScreen = true, .fullScreenSettable = false});

    ASSERT_EQ(sim.setAttribute(early, axname::fullScreen, false), axerr::success);
    EXPECT_FALSE(ax.isFullScreen(early)) << "reads false at once...";
    EXPECT_FALSE(sim.isAttributeSettable(early, axname::position).settable) << "...still fixed";
    sim.queue().advance(1.0);
    EXPECT_TRUE(sim.isAttributeSettable(early, axname::position).settable);

    ASSERT_EQ(sim.setAttribute(never, axname::fullScreen, false), axerr::success);
    sim.queue().advance(60);
    EXPECT_TRUE(ax.isFullScreen(never));

    EXPECT_FALSE(sim.isAttributeSettable(fixed, axname::fullScreen).settable);
    EXPECT_EQ(sim.setAttribute(fixed, axname::fullScreen, false), axerr::failure);
    EXPECT_TRUE(ax.isFullScreen(fixed));
}

TEST_F(SimDesktopTest, WindowsCloseAndApplicationsQuitAtTheirMoment) {
    auto& app = sim.addApp({.name = "Safari"});
    auto keep = sim.addWindow(app, {.title = "keep"});
    auto goes = sim.addWindow(app, {.title = "goes"});
    std::vector<Pid> terminated;
    Subscription sub = sim.subscribe(
        WorkspaceEvent::Kind::applicationTerminated,
        [&](const WorkspaceEvent& e) { terminated.push_back(e.app->processIdentifier()); });
    // Both delays are measured from now, and the advances below add up. Advancing 0.29 then 0.01
    // reaches the close at 0.3, and a further 0.7 reaches the quit at 1.0.
    sim.closeWindow(goes, 0.3);
    sim.quitApp(app, 1.0);

    sim.queue().advance(0.29);
    EXPECT_TRUE(ax.isAlive(goes));
    sim.queue().advance(0.01);
    EXPECT_FALSE(ax.isAlive(goes));
    EXPECT_FALSE(entry(sim.window(goes).number)) << "gone from the window list";
    EXPECT_EQ(listed(app), AXElementList{keep});

    // The reference is taken before the quit, so it can still be asked whether the application
    // terminated once the simulator has dropped the application.
    AppRef ref = app.ref();
    sim.queue().advance(0.7);
    EXPECT_TRUE(ref->isTerminated());
    EXPECT_FALSE(ax.isAlive(keep));
    EXPECT_EQ(terminated, std::vector<Pid>{app.pid()});
    EXPECT_EQ(sim.application(app.pid()), nullptr);
    auto running = sim.runningApplications();
    EXPECT_TRUE(
        std::none_of(running.begin(), running.end(), [&](const AppRef& a) { return a == ref; }));
    // A terminated pid fails the windows read with cannotComplete, whereas a hidden application
    // fails it with noValue.
    EXPECT_EQ(read(sim.applicationElement(app.pid()), axname::windows).error,
              axerr::cannotComplete);
}

TEST_F(SimDesktopTest, WindowListIsFrontToBackWithOnScreenFlagsAndHonoursOptions) {
    auto& a = sim.addApp({.name = "A"});
    auto& b = sim.addApp({.name = "B"});
    DesktopId other = sim.addDesktop();
    auto a1 = sim.addWindow(a, {.title = "a1", .frame = {0, 30, 300, 200}});
    auto a2 = sim.addWindow(a, {.title = "a2"});
    auto b1 = sim.addWindow(b, {.title = "b1"});
    auto away = sim.addWindow(b, {.title = "away", .desktop = other});
    auto mini = sim.addWindow(b, {.title = "mini", .minimized = true});
    auto number = [&](const AXElement& e) { return sim.window(e).number; };

    auto all = *sim.windowList(windowlist::excludeDesktopElements);
    std::vector<std::int64_t> order;
    for (const auto& w : all)
        order.push_back(*w.number);
    // Windows were added in the order a1, a2, b1, away, mini, so the list runs from newest to
    // oldest. Windows on other desktops and minimized windows are included, and the earliest
    // window is last.
    EXPECT_EQ(order, (std::vector<std::int64_t>{number(mini), number(away), number(b1), number(a2),
                                                number(a1)}));
    EXPECT_EQ(all.back().bounds, (Rect{0, 30, 300, 200}));
    EXPECT_EQ(all.back().ownerPid, a.pid());
    EXPECT_EQ(all.back().layer, 0);
    // Without screen-recording access, entries carry no name.
    EXPECT_FALSE(all.back().name) << "names need screen-recording access";

    // Raising one window, then activating its application brings all of A forward together.
    ASSERT_EQ(sim.performAction(a1, axname::raiseAction), axerr::success);
    EXPECT_EQ(sim.windowOrder().front(), number(a1));
    // Raising a window only reorders it; the frontmost application stays this process.
    EXPECT_EQ(sim.frontmostPid(), sim.thisPid()) << "a raise activates nothing";
    ASSERT_TRUE(a.activate());
    auto front = sim.windowOrder();
    // Activation brings all of A's windows forward together while keeping their relative order,
    // with a1, just raised, first.
    EXPECT_EQ(std::vector<std::uint32_t>(front.begin(), front.begin() + 2),
              (std::vector<std::uint32_t>{number(a1), number(a2)}));

    ASSERT_TRUE(b.hide());
    EXPECT_EQ(sim.frontmostPid(), a.pid());
    std::vector<std::int64_t> onScreen;
    auto shown = sim.windowList(windowlist::onScreenOnly | windowlist::excludeDesktopElements);
    for (const auto& w : *shown)
        onScreen.push_back(*w.number);
    // Only A's two windows are on screen: b1 is hidden, "away" is on another desktop, and "mini"
    // is minimized.
    EXPECT_EQ(onScreen, (std::vector<std::int64_t>{number(a1), number(a2)}));
    ASSERT_TRUE(b.unhide());
    EXPECT_TRUE(entry(number(b1))->onScreen);
    EXPECT_FALSE(entry(number(away))->onScreen);
    EXPECT_FALSE(entry(number(mini))->onScreen);

    // Desktop pictures come only without option 16; names with screen-recording access.
    auto withDesktop = *sim.windowList(0);
    // Leaving out the exclusion option adds exactly one entry at the back, on the desktop layer.
    EXPECT_EQ(withDesktop.size(), all.size() + 1);
    EXPECT_EQ(withDesktop.back().layer, SimDesktop::desktopLayer);
    sim.setScreenCaptureGranted(true);
    EXPECT_EQ(entry(number(a1))->name, "a1");
    sim.setWindowListAvailable(false);
    // When the window list is unavailable, the call returns an empty optional instead of an empty
    // list.
    EXPECT_FALSE(sim.windowList(0));
}

// Each AX read of this application costs 0.2 s of simulated time. Reading a frame takes two reads,
// so the call takes 0.4 s.
TEST_F(SimDesktopTest, SlowApplicationLetsWorldTimePassButNoMainQueueItem) {
    auto& slow = sim.addApp({.name = "Slow", .answerDelay = 0.2});
    auto w = sim.addWindow(slow, {.title = "w"});
    auto doomed = sim.addWindow(slow, {.title = "doomed"});
    sim.closeWindow(doomed, 0.3);
    bool mainRan = false;
    sim.queue().after(0.1, [&] { mainRan = true; });

    EXPECT_TRUE(ax.frame(w));  // two reads, 0.4 s
    EXPECT_DOUBLE_EQ(sim.queue().elapsed(), 0.4);
    // Items on the main queue do not run during the wait, even the one due at 0.1 s. Timed world
    // events, such as the close at 0.3 s, do happen.
    EXPECT_FALSE(mainRan);
    EXPECT_FALSE(ax.isAlive(doomed)) << "closed while we waited for the answer";
    sim.queue().runPending();
    EXPECT_TRUE(mainRan);
}

TEST_F(SimDesktopTest, WindowMenuPressBringsTheWindowToTheShowingDesktop) {
    auto& app = sim.addApp({.name = "TextEdit",
                            .menus = {{"Apple", {"About"}},
                                      {"File", {"New", "Open"}},
                                      SimMenu::windowMenu(),
                                      {"Help", {}}}});
    DesktopId other = sim.addDesktop();
    auto here = sim.addWindow(app, {.title = "Here"});
    auto there = sim.addWindow(app, {.title = "Notes", .desktop = other});

    AXElementList bar = ax.menuBarItems(app.pid());
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_EQ(ax.title(bar[2]), "Window");
    AXElementList menu = ax.children(bar[2]);
    ASSERT_EQ(menu.size(), 1u);
    AXElementList items = ax.children(menu[0]);
    std::vector<std::string> titles;
    for (const auto& item : items)
        titles.push_back(ax.title(item));
    // The Window menu's items are its standard entries, then one entry per window in the order the
    // windows were added. Separators appear as empty titles.
    EXPECT_EQ(titles, (std::vector<std::string>{"Minimize", "Zoom", "", "Bring All to Front", "",
                                                "Here", "Notes"}));

    EXPECT_EQ(sim.performAction(items[3], axname::pressAction), axerr::success);
    // "Bring All to Front" changes nothing here, because only the window on this desktop is
    // listed.
    EXPECT_EQ(listed(app), AXElementList{here});
    EXPECT_EQ(sim.performAction(items[6], axname::pressAction), axerr::success);
    EXPECT_EQ(sim.window(there).desktop, sim.currentDesktop());
    // Pressing a window's entry moves that window to the showing desktop and in front.
    EXPECT_EQ(listed(app), (AXElementList{there, here}));
    // Only pressed items are recorded, by title, in the order they were pressed.
    EXPECT_EQ(sim.pressedMenuItems(), (std::vector<std::string>{"Bring All to Front", "Notes"}));

    // A menu item of a window that has closed is no longer a valid element.
    sim.closeWindow(there);
    // The menu item was read before the close and now fails as invalid.
    EXPECT_EQ(sim.performAction(items[6], axname::pressAction), axerr::invalidUIElement);
    auto& plain = sim.addApp({.name = "NoMenus"});
    EXPECT_TRUE(ax.menuBarItems(plain.pid()).empty());
}

TEST_F(SimDesktopTest, ActivationNotifiesRefusesAndFollowsTheSubscriptionsLife) {
    auto& granted = sim.addApp({.name = "Yes"});
    auto& refused = sim.addApp({.name = "No", .activationGranted = false});
    sim.addWindow(granted);
    std::vector<Pid> activated;
    int becameActive = 0;
    Subscription sub = sim.subscribe(
        WorkspaceEvent::Kind::applicationActivated,
        [&](const WorkspaceEvent& e) { activated.push_back(e.app->processIdentifier()); });
    Subscription self = sim.subscribe(WorkspaceEvent::Kind::thisApplicationBecameActive,
                                      [&](const WorkspaceEvent&) { ++becameActive; });

    // An application created with activationGranted false refuses activation, and this returns
    // false.
    EXPECT_FALSE(refused.activate());
    EXPECT_TRUE(granted.activate());
    // Activation events are queued on the main queue, so nothing is delivered until it runs.
    EXPECT_TRUE(activated.empty()) << "delivered on the main queue";
    sim.queue().runPending();
    EXPECT_EQ(activated, std::vector<Pid>{granted.pid()});
    EXPECT_EQ(sim.frontmostApplication()->processIdentifier(), granted.pid());

    // Hiding the frontmost application hands activation on (here: to this process).
    ASSERT_TRUE(granted.hide());
    // Resetting the subscription before runPending drops the queued event, so only the first
    // activation is ever recorded.
    sub.reset();  // dropped before delivery: receives nothing
    sim.queue().runPending();
    EXPECT_EQ(activated.size(), 1u);
    EXPECT_EQ(sim.frontmostPid(), sim.thisPid());
    EXPECT_EQ(becameActive, 1);
}

}  // namespace
}  // namespace nestora
