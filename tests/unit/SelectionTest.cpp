// Selecting tabs, the hiding rule and keeping the zezazizer directly below the selected window.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

// Adds two helpers over ControllerFixture that read the simulator's front-to-back window order, so
// tests can check where the zezazizer stands relative to a tab's window.
class Selection : public ControllerFixture {
  protected:
    // Index of a window number in the front-to-back order.
    int place(std::uint32_t number) {
        auto order = sim.windowOrder();
        auto it = std::find(order.begin(), order.end(), number);
        // An index of 0 means frontmost, and a number missing from the order gives -1. For
        // example, with an order of {7, 3, 9}, place(9) returns 2.
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    }
    bool zezazizerDirectlyBelow(const AXElement& w) {
        // Directly below means exactly one place further back. If the selected window is at index
        // 0, the host window must be at index 1.
        return place(host->windowNumber()) == place(sim.window(w).number) + 1;
    }
};

TEST_F(Selection, AnIndexPastTheEndDoesNothing) {
    SimApp& app = sim.addApp({.name = "A"});
    adoptNew(app, {});
    // Only the calls made by the selectTab below are counted from here. The host's setTabs counter
    // is captured separately as a baseline.
    sim.resetCalls();
    const int setTabs = host->setTabsCount();
    // With a single tab, index 1 is past the end. The test requires no selection change, no new
    // tab list on the host, and no raise, activate or hide call.
    controller->selectTab(1);
    EXPECT_EQ(controller->selectedIndex, 0);
    EXPECT_EQ(host->setTabsCount(), setTabs);
    EXPECT_EQ(sim.calls("performAction:AXRaise") + sim.calls("activate") + sim.calls("hide"), 0);
}

// Adopting B's window selects B's tab. A is then hidden only if nothing of A's would vanish with
// it beyond its tabbed window.
TEST_F(Selection, HidingOnlyWhereNoOtherWindowIsTakenAway) {
    struct Case {
        const char* name;
        bool extraWindow;   // an unadopted standard window of A
        bool otherDesktop;  // a window of A only the window server lists
        bool hidden;
    } cases[] = {
        {"all of A's windows are tabs", false, false, true},
        {"an unadopted window keeps A visible", true, false, false},
        {"a window on another desktop keeps A visible", false, true, false},
    };
    for (const auto& c : cases) {
        SetUp();  // a fresh controller per case, on the same desktop
        SimApp& a = sim.addApp({.name = "A"});
        SimApp& b = sim.addApp({.name = "B"});
        AXElement wa = adoptNew(a, {.title = "a"});
        if (c.extraWindow)
            sim.addWindow(a, {.title = "not adopted", .frame = {600, 400, 300, 300}});
        if (c.otherDesktop) {
            DesktopId d = sim.addDesktop();
            sim.addWindow(a, {.title = "elsewhere", .frame = {50, 60, 700, 500}, .desktop = d});
        }
        // Adopting B is the moment A may be hidden, because its adoption moves the selection away
        // from A's tab.
        adoptNew(b, {.title = "b"});
        EXPECT_EQ(a.isHidden(), c.hidden) << c.name;
        // A's pid is expected in hiddenByZezaziz exactly when the controller itself hid A, so it
        // can tell its own hiding from the user's.
        EXPECT_EQ(controller->hiddenByZezaziz.count(a.pid()) == 1, c.hidden) << c.name;
        EXPECT_FALSE(b.isHidden()) << c.name;
        if (!c.hidden) {
            EXPECT_EQ(frameOf(wa), contentAX()) << c.name << ": still pinned behind";
        }
        // This case's controller is dropped before the next iteration's SetUp builds another.
        controller.reset();
    }
}

// Both tabs belong to A, so hiding A would also hide the selected window. Selecting either one
// instead moves it in front of the other.
TEST_F(Selection, TwoTabsOfOneApplicationNeverHideIt) {
    SimApp& a = sim.addApp({.name = "A"});
    AXElement first = adoptNew(a, {.title = "one"});
    AXElement second = adoptNew(a, {.title = "two"});
    controller->selectTab(0);
    EXPECT_FALSE(a.isHidden());
    // A smaller place is nearer the front.
    EXPECT_LT(place(sim.window(first).number), place(sim.window(second).number));
    controller->selectTab(1);
    EXPECT_FALSE(a.isHidden());
    EXPECT_LT(place(sim.window(second).number), place(sim.window(first).number));
}

TEST_F(Selection, SelectingAUserHiddenApplicationShowsIt) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    adoptNew(a, {});
    adoptNew(b, {});
    // The controller's own hiding of A is undone and forgotten, so the only hidden application
    // left is B, hidden by the user.
    a.unhide();
    controller->hiddenByZezaziz.clear();
    b.hide();  // the user hides B, then selects its tab
    controller->selectTab(1);
    EXPECT_FALSE(b.isHidden());
    // B is shown again, but it is not recorded as hidden by the controller, since the controller
    // did not hide it.
    EXPECT_EQ(controller->hiddenByZezaziz.count(b.pid()), 0u);
}

TEST_F(Selection, TheZezazizerEndsDirectlyBelowTheSelectedWindow) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    AXElement wa = adoptNew(a, {});
    AXElement wb = adoptNew(b, {});
    // The reordering runs from the main queue, so pending items must run before the order is
    // checked.
    sim.queue().runPending();
    EXPECT_TRUE(zezazizerDirectlyBelow(wb));

    // Clicking the zezazizer brings it to the front; the next turn puts it back below.
    host->userClick();
    EXPECT_EQ(place(host->windowNumber()), 0);
    sim.queue().runPending();
    EXPECT_TRUE(zezazizerDirectlyBelow(wb));

    controller->selectTab(0);
    // advance lets queued items due within the next second run, not just those already pending.
    sim.queue().advance(1.0);
    EXPECT_TRUE(zezazizerDirectlyBelow(wa));
}

TEST_F(Selection, AnOpenSheetStopsReorderingOnActivation) {
    SimApp& a = sim.addApp({.name = "A"});
    adoptNew(a, {});
    host->userClick();
    sim.queue().runPending();
    // This is the baseline after the first click's reordering has settled. With a sheet attached,
    // neither the click nor A's activation may add an orderBelow.
    const int orders = host->orderBelowCount();
    host->setAttachedSheet(true);
    host->userClick();
    a.activate();
    sim.queue().runPending();
    EXPECT_EQ(host->orderBelowCount(), orders);
}

TEST_F(Selection, OrderLinesOnlyWithTheDebugLogOn) {
    SimApp& a = sim.addApp({.name = "A"});
    adoptNew(a, {});
    host->userClick();
    sim.queue().runPending();
    EXPECT_GT(host->orderBelowCount(), 0);
    EXPECT_EQ(logLinesStartingWith("ORDER "), 0);

    // The same ordering with the debug log switched on writes its line.
    controller.reset();
    const std::string path =
        ::testing::TempDir() + "nestora-order-" + std::to_string(::getpid()) + ".log";
    // The log file setting is written before the DebugLog is built from these defaults.
    sim.defaults().setString("NestoraLogFile", path);
    DebugLog onLog(sim.defaults(), sim);
    auto window = sim.createHostWindow();
    // host is re-pointed at the new window before the window's ownership moves into the
    // controller, since the move leaves window empty.
    host = window.get();
    controller = ZezazizerWindowController::create(platform, onLog, std::move(window));
    controller->showWindow();
    adoptNew(a, {.title = "second"});
    host->userClick();
    sim.queue().runPending();
    // One line for every ordering, each naming the application and the window.
    EXPECT_GT(host->orderBelowCount(), 0);
    // The count of matching lines must equal the count of orderings, so each orderBelow writes
    // exactly one line.
    EXPECT_EQ(logLinesStartingWith("ORDER zezazizer below A window "), host->orderBelowCount());
    controller.reset();
    // The file is removed only after the controller that writes to it is gone.
    std::remove(path.c_str());
}

// Other has a window but no tab. Activating it must not reorder the host.
TEST_F(Selection, ActivationOfAnApplicationWithoutTheSelectedTabChangesNothing) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& other = sim.addApp({.name = "Other"});
    sim.addWindow(other, {});
    adoptNew(a, {});
    sim.queue().runPending();
    const int orders = host->orderBelowCount();
    other.activate();
    sim.queue().runPending();
    EXPECT_EQ(host->orderBelowCount(), orders);
}

}  // namespace
}  // namespace nestora
