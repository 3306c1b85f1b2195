// Handing windows back: release, restore at quit, and applications that quit.
#include <gtest/gtest.h>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

using Release = ControllerFixture;

// Releasing the selected middle tab of three returns its window to its original frame, brings it
// to the front of the window order, and selects the tab that slid into index 1.
TEST_F(Release, ReleasingTheSelectedMiddleTabRestoresItInFront) {
    std::vector<std::pair<AXElement, Rect>> windows;
    for (int i = 0; i < 3; ++i) {
        SimApp& app = sim.addApp({.name = "App" + std::to_string(i)});
        // For i = 1 this gives (40, 70, 401, 301), the frame in the RESTORE line expected below.
        Rect original{30.0 + 10 * i, 60.0 + 10 * i, 400.0 + i, 300.0 + i};
        windows.emplace_back(adoptNew(app, {.frame = original}), original);
    }
    controller->selectTab(1);
    controller->releaseTab(1);
    ASSERT_EQ(controller->tabs.size(), 2u);
    EXPECT_EQ(controller->selectedIndex, 1) << "the tab that slid into its place";
    EXPECT_EQ(controller->selectedTab()->axWindow, windows[2].first);
    EXPECT_EQ(frameOf(windows[1].first), windows[1].second);
    EXPECT_EQ(sim.windowOrder().front(), sim.window(windows[1].first).number);
    EXPECT_EQ(logLinesStartingWith("RESTORE app=App1 to (40.0, 70.0, 401.0, 301.0)"), 1);
}

// When the position cannot be read at adoption, no originalFrame is saved; releasing the tab then
// shifts the pinned frame by 36 points in x and y instead of restoring it, and no RESTORE line is
// logged.
TEST_F(Release, AWindowWithoutAnOriginalFrameIsNudged) {
    SimApp& app = sim.addApp({.name = "A"});
    AXElement w = sim.addWindow(app, {});
    sim.window(w).readErrors["AXPosition"] = axerr::cannotComplete;
    controller->adoptWindow(app.ref(), w);
    ASSERT_EQ(controller->tabs.at(0)->originalFrame, std::nullopt);
    // Reads work again so that pinAll can place the window normally.
    sim.window(w).readErrors.clear();
    controller->pinAll("layout");
    const Rect pinned = frameOf(w);
    controller->releaseTab(0);
    EXPECT_EQ(frameOf(w), (Rect{pinned.x + 36, pinned.y + 36, pinned.width, pinned.height}));
    EXPECT_EQ(logLinesStartingWith("RESTORE "), 0);
}

// With tabs from two apps, A's app is hidden behind B's; releasing both tabs clears the selection,
// shows the empty state and unhides every app the zezazizer hid.
TEST_F(Release, ReleasingTheLastTabLeavesNothingHidden) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    adoptNew(a, {});
    adoptNew(b, {});
    ASSERT_TRUE(a.isHidden());
    controller->releaseTab(0);
    controller->releaseTab(0);
    EXPECT_EQ(controller->selectedIndex, std::nullopt);
    EXPECT_TRUE(host->emptyState());
    EXPECT_FALSE(a.isHidden());
    EXPECT_FALSE(b.isHidden());
    EXPECT_TRUE(controller->hiddenByZezaziz.empty());
}

// restoreAll puts every window back on its original frame and unhides only the apps the zezazizer
// hid, while the tab list is left as it was.
TEST_F(Release, RestoreAllUnhidesOnlyWhatTheZezazizerHid) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    SimApp& c = sim.addApp({.name = "C"});
    const Rect fa{10, 40, 300, 300}, fb{20, 50, 310, 310}, fc{30, 60, 320, 320};
    AXElement wa = adoptNew(a, {.frame = fa});
    AXElement wb = adoptNew(b, {.frame = fb});
    AXElement wc = adoptNew(c, {.frame = fc});
    ASSERT_TRUE(a.isHidden());
    ASSERT_TRUE(b.isHidden());
    // The user hides C's tab's application themselves; the zezazizer never hid it.
    c.hide();
    controller->restoreAll();
    EXPECT_FALSE(a.isHidden());
    EXPECT_FALSE(b.isHidden());
    EXPECT_TRUE(c.isHidden());
    EXPECT_EQ(frameOf(wa), fa);
    EXPECT_EQ(frameOf(wb), fb);
    EXPECT_EQ(frameOf(wc), fc);
    EXPECT_EQ(controller->tabs.size(), 3u) << "the list stays as it was while the process ends";
    // Turns of the event loop before the process exits pin nothing back.
    sim.resetCalls();
    sim.queue().advance(3.0);
    EXPECT_EQ(frameOf(wa), fa);
    // Counted over every window, not just wa.
    EXPECT_EQ(sim.calls("setAttribute:AXSize") + sim.calls("setAttribute:AXPosition"), 0);
}

// When an app with no tab quits, nothing changes and nothing is activated or raised; when the
// selected tab's app quits, its tab goes, the selection falls to index 0, and A is shown and made
// frontmost.
TEST_F(Release, QuittingApplications) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    SimApp& bystander = sim.addApp({.name = "Bystander"});
    sim.addWindow(bystander, {});
    adoptNew(a, {});
    adoptNew(b, {});

    // Cleared so that the check below counts only calls caused by the bystander quitting.
    sim.resetCalls();
    sim.quitApp(bystander);
    sim.queue().runPending();
    EXPECT_EQ(controller->tabs.size(), 2u);
    EXPECT_EQ(sim.calls("activate") + sim.calls("performAction:AXRaise"), 0);

    sim.quitApp(b);  // its tab is the selected one
    sim.queue().runPending();
    ASSERT_EQ(controller->tabs.size(), 1u);
    EXPECT_EQ(controller->selectedIndex, 0);
    EXPECT_FALSE(a.isHidden());
    EXPECT_EQ(sim.frontmostPid(), a.pid());
}

// After its window has closed, releasing the tab removes it without writing a size or position to
// that window.
TEST_F(Release, AClosedWindowIsNotWrittenButItsTabGoes) {
    SimApp& a = sim.addApp({.name = "A"});
    AXElement w = adoptNew(a, {});
    sim.closeWindow(w);
    sim.queue().runPending();
    sim.resetCalls();
    controller->releaseTab(0);
    EXPECT_TRUE(controller->tabs.empty());
    EXPECT_EQ(sim.callsOn(w, "setAttribute:AXSize") + sim.callsOn(w, "setAttribute:AXPosition"), 0);
}

}  // namespace
}  // namespace nestora
