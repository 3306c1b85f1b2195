// Pinning windows to the content area: exact fits, learning a minimum size and growing the
// zezazizer, windows whose size cannot be set, following the zezazizer, and the snap tick.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ControllerFixture.h"
#include "windowcontrol/Geometry.h"

namespace nestora {
namespace {

using Pinning = ControllerFixture;

// A window that takes any size covers the content area exactly; the frame it had before is kept as
// originalFrame, no minimum is learned, and neither PIN nor GROW lines are logged.
TEST_F(Pinning, AWindowThatTakesAnySizeCoversTheContentAreaExactly) {
    SimApp& app = sim.addApp({.name = "Notes"});
    AXElement w = adoptNew(app, {.frame = {10, 40, 300, 200}});
    EXPECT_EQ(frameOf(w), contentAX());
    EXPECT_EQ(controller->tabs[0]->originalFrame, (Rect{10, 40, 300, 200}));
    EXPECT_EQ(controller->tabs[0]->minimumSize, std::nullopt);
    EXPECT_EQ(logLinesStartingWith("PIN ["), 0);
    EXPECT_EQ(logLinesStartingWith("GROW "), 0);
}

// The content area starts at 880x572; a minimum of 1000x700 is 120x128 too big, so the host frame
// grows by exactly that amount and the window then fills the new area.
TEST_F(Pinning, AWindowThatWillNotShrinkGrowsTheZezazizer) {
    SimApp& app = sim.addApp({.name = "Notes"});
    const Rect before = host->frame();
    const Rect areaBefore = contentAX();
    ASSERT_EQ(areaBefore.size(), (Size{880, 572}));
    AXElement w = adoptNew(app, {.minSize = Size{1000, 700}});

    EXPECT_EQ(host->frame().size(), (Size{before.width + 120, before.height + 128}));
    EXPECT_EQ(controller->tabs[0]->minimumSize, (Size{1000, 700}));
    EXPECT_EQ(frameOf(w), contentAX());
    EXPECT_EQ(logLinesStartingWith("PIN [layout] app=Notes learned minimum (1000.0, 700.0)"), 1);
    EXPECT_EQ(logLinesStartingWith("GROW zezazizer to "), 1);
}

// A minimum larger than the screen allows: the host grows to the screen's visible frame and stops,
// and the window keeps its own size, centred on the content area to within half a point and
// spilling past its edges.
TEST_F(Pinning, WithoutRoomTheWindowIsCentredAndOverflows) {
    SimApp& app = sim.addApp({.name = "Huge"});
    AXElement w = adoptNew(app, {.minSize = Size{1600, 1000}});
    const Screen screen = sim.screens().front();
    EXPECT_EQ(host->frame().size(), screen.visibleFrame.size())
        << "grown as far as the screen lets";
    const Rect area = contentAX();
    const Rect f = frameOf(w);
    EXPECT_EQ(f.size(), (Size{1600, 1000}));
    EXPECT_NEAR(f.midX(), area.midX(), 0.5);
    EXPECT_NEAR(f.midY(), area.midY(), 0.5);
}

// Half a point of excess width is within tolerance: the host frame is unchanged and no minimum is
// recorded.
TEST_F(Pinning, HalfAPointOfExcessNeitherGrowsNorLearns) {
    SimApp& app = sim.addApp({.name = "Tight"});
    const Rect before = host->frame();
    adoptNew(app, {.minSize = Size{880.5, 572}});
    EXPECT_EQ(host->frame(), before);
    EXPECT_EQ(controller->tabs[0]->minimumSize, std::nullopt);
    EXPECT_EQ(logLinesStartingWith("GROW "), 0);
}

TEST_F(Pinning, ASecondPinWithTheSameRefusalLearnsNothingNew) {
    SimApp& app = sim.addApp({.name = "Wide"});
    AXElement w = adoptNew(app, {.minSize = Size{1000, 300}});
    const int learned = logLinesStartingWith("PIN [layout] app=Wide learned minimum");
    ASSERT_EQ(learned, 1);
    sim.resetCalls();
    // Pins the same tab again with the same reason it got at adoption.
    controller->pin(controller->tabs[0], "layout", false);
    EXPECT_EQ(logLinesStartingWith("PIN [layout] app=Wide learned minimum"), learned);
    EXPECT_EQ(sim.callsOn(w, "setAttribute:AXSize"), 0) << "already in place: nothing written";
}

// Windows that refuse size writes are only moved: a 300x200 window sits at the area's origin, and
// a 1000x700 one, larger than the 880x572 area, is centred on rounded coordinates.
TEST_F(Pinning, AWindowWhoseSizeCannotBeSetIsOnlyMoved) {
    struct Case {
        Size size;
        bool centred;
    } cases[] = {{{300, 200}, false}, {{1000, 700}, true}};
    for (const auto& c : cases) {
        SimApp& app = sim.addApp({.name = "Fixed"});
        AXElement w =
            adoptNew(app, {.frame = {5, 50, c.size.width, c.size.height}, .sizeSettable = false});
        const Rect area = contentAX();
        const Rect f = frameOf(w);
        EXPECT_EQ(f.size(), c.size);
        EXPECT_EQ(sim.callsOn(w, "setAttribute:AXSize"), 0);
        if (c.centred) {
            EXPECT_EQ(f.origin(), (Point{std::round(area.midX() - c.size.width / 2),
                                         std::round(area.midY() - c.size.height / 2)}));
        } else {
            EXPECT_EQ(f.origin(), area.origin());
        }
        // Released so the next row starts with no tab in place.
        controller->releaseTab(0);
    }
}

// 240 drag events in one second lead to roughly 60 position writes, between 55 and 62, so writes
// are throttled instead of following every event.
TEST_F(Pinning, DraggingForASecondWritesAboutSixtyTimesThenOneSettlePass) {
    SimApp& app = sim.addApp({.name = "Notes"});
    AXElement w = adoptNew(app, {});
    sim.resetCalls();
    const Rect start = host->frame();
    const int steps = 240;  // a drag event every 1/240 s for one second
    for (int i = 1; i <= steps; ++i) {
        host->userMove({start.x + i, start.y - i * 0.5});
        // The clock advances after each event, so the throttle sees the real spacing between them.
        sim.queue().advance(1.0 / steps);
    }
    const int writes = sim.callsOn(w, "setAttribute:AXPosition");
    EXPECT_GE(writes, 55);
    EXPECT_LE(writes, 62);
    EXPECT_EQ(sim.callsOn(w, "setAttribute:AXSize"), 0) << "a move never resizes";
    // The trailing write has put the window on the final content area.
    sim.queue().advance(0.02);
    EXPECT_TRUE(framesClose(frameOf(w), contentAX(), 1.0));
    EXPECT_EQ(sim.callsOn(w, "performAction:AXRaise"), 0);
    sim.queue().advance(0.25);
    EXPECT_EQ(sim.callsOn(w, "performAction:AXRaise"), 1) << "one settle pass after the burst";
}

// During a live resize, fast pins with a trailing write keep the window on the content area, the
// snap tick is paused, and endLiveResize finishes with a full pin.
TEST_F(Pinning, ResizingUsesFastPinsAndEndsWithAFullPin) {
    SimApp& app = sim.addApp({.name = "Notes"});
    AXElement w = adoptNew(app, {});
    host->beginLiveResize();
    Rect f = host->frame();
    for (int i = 0; i < 10; ++i) {
        f.width += 7;
        host->userResize(f);
        sim.queue().advance(0.005);
    }
    sim.queue().advance(0.02);
    EXPECT_EQ(frameOf(w), contentAX()) << "the trailing write carries the last size";
    sim.resetCalls();
    // The snap tick shows up in the call log as AXRole reads, so none over 1.5 s means it did not
    // run.
    sim.queue().advance(1.5);
    EXPECT_EQ(sim.callsOn(w, "copyAttribute:AXRole"), 0) << "no snap tick during a live resize";
    host->endLiveResize();
    EXPECT_EQ(frameOf(w), contentAX());
}

// Within a second the snap tick brings a window the user moved back onto the content area, copies
// a new title to the host's tab, and drops the tab of a closed window while the selection stays on
// the same index.
TEST_F(Pinning, SnapTickReturnsMovedWindowsRemovesClosedOnesAndRefreshesTitles) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    AXElement wa = adoptNew(a, {.title = "first"});
    AXElement wb = adoptNew(b, {.title = "second"});
    AXElement wc = adoptNew(b, {.title = "third"});
    // Selects wb's tab, so closing wb later removes the selected tab.
    controller->selectTab(1);

    sim.window(wb).frame = {0, 30, 200, 100};  // moved away by the user
    sim.window(wc).title = "renamed";
    sim.queue().advance(1.0);
    EXPECT_EQ(frameOf(wb), contentAX());
    // Index 2 is wc's tab.
    EXPECT_EQ(host->tabs().at(2).title, "renamed");

    sim.closeWindow(wb);
    sim.queue().advance(1.0);
    ASSERT_EQ(controller->tabs.size(), 2u);
    EXPECT_EQ(controller->selectedIndex, 1);
    EXPECT_EQ(controller->selectedTab()->axWindow, wc);
    (void)wa;
}

// The snap tick leaves the window of a hidden application where it is, even after two seconds.
TEST_F(Pinning, AHiddenApplicationsWindowIsNotSnappedBack) {
    SimApp& a = sim.addApp({.name = "A"});
    AXElement w = adoptNew(a, {});
    a.hide();
    const Rect away{0, 30, 200, 100};
    sim.window(w).frame = away;
    sim.queue().advance(2.0);
    EXPECT_EQ(frameOf(w), away);
}

}  // namespace
}  // namespace nestora
