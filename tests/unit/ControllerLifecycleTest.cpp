// Building and tearing down the controller: its window, the callbacks that hold it weakly, the
// observers and the snap timer.
#include <gtest/gtest.h>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

using ControllerLifecycle = ControllerFixture;

TEST_F(ControllerLifecycle, StartsEmptyWithTheWindowLaidOut) {
    EXPECT_TRUE(controller->tabs.empty());
    EXPECT_EQ(controller->selectedIndex, std::nullopt);
    EXPECT_TRUE(host->emptyState());
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(controller->snapTimerRunning());
    EXPECT_FALSE(controller->isFullScreenMode);

    // Content area: the window's content less 38 points at the top and 10 on the other sides.
    const Rect area = host->contentAreaScreenRect();
    EXPECT_EQ(area.width, 900 - 20);
    EXPECT_EQ(area.height, 620 - 38 - 10);
    const Rect frame = host->frame();
    EXPECT_EQ(area.x, frame.x + 10);
    EXPECT_EQ(area.y, frame.y + 10);
    // Centred on the screen's visible frame.
    const Screen screen = sim.screens().front();
    EXPECT_NEAR(frame.midX(), screen.visibleFrame.midX(), 1.0);
}

TEST_F(ControllerLifecycle, ZoomFillsTheVisibleFrame) {
    host->userZoom();
    EXPECT_EQ(host->frame(), sim.screens().front().visibleFrame);
}

TEST_F(ControllerLifecycle, SnapTimerTicksEverySecondWithNothingToDo) {
    sim.resetCalls();
    sim.queue().advance(3.5);
    // Nothing adopted: no window is read or written.
    EXPECT_EQ(sim.calls("copyAttribute:AXRole"), 0);
    EXPECT_EQ(sim.calls("setAttribute:AXPosition"), 0);

    SimApp& app = sim.addApp({.name = "Notes"});
    AXElement w = adoptNew(app, {.title = "A"});
    sim.resetCalls();
    sim.queue().advance(3.0);
    EXPECT_EQ(sim.callsOn(w, "copyAttribute:AXRole"), 3) << "one liveness check per tick";
}

TEST_F(ControllerLifecycle, NothingReachesAControllerThatIsGone) {
    SimApp& app = sim.addApp({.name = "Notes"});
    AXElement w = adoptNew(app, {.title = "A"});
    host->userMove({300, 300});  // queues a follow write and a settle pass
    std::weak_ptr<ZezazizerWindowController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired()) << "nothing the controller scheduled keeps it alive";
    sim.resetCalls();
    sim.quitApp(app);        // an observed notification
    sim.queue().advance(5);  // the snap timer, the settle pass
    EXPECT_EQ(sim.calls("performAction:AXRaise"), 0);
    EXPECT_EQ(sim.calls("copyAttribute:AXRole"), 0);
    EXPECT_EQ(sim.queue().pendingCount(), 0) << "the snap timer was invalidated";
    (void)w;
}

TEST_F(ControllerLifecycle, ClosingTheWindowAsksTheOwnerToQuit) {
    int quits = 0;
    controller->onWindowClosed = [&quits] { ++quits; };
    host->userClose();
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace nestora
