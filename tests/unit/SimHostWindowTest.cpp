// The simulated host window: its frame rules, its lazy layout and its place in the window list.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimHostWindow.h"
#include "windowcontrol/WindowLookup.h"

namespace nestora {
namespace {

class SimHostWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = sim.createHostWindow();
        host->setEvents({.onMove = [this] { ++moves; },
                         .onResize = [this] { ++resizes; },
                         .onBecomeKey = [this] { ++becameKey; },
                         .acceptsUnconstrainedFrame = [this] { return unconstrained; }});
    }

    SimDesktop sim;  // default screen: 1440 x 900, visible frame (0, 0, 1440, 875)
    std::unique_ptr<SimHostWindow> host;
    int moves = 0;
    int resizes = 0;
    int becameKey = 0;
    bool unconstrained = false;
};

TEST_F(SimHostWindowTest, FrameKeepsItsMinimumAndStaysBelowTheMenuBarUnlessAccepted) {
    EXPECT_EQ(host->frame(), (Rect{270, 113, 900, 648}));
    EXPECT_EQ(host->contentAreaScreenRect(), (Rect{280, 123, 880, 572}));

    struct Case {
        Rect asked;
        bool accept;
        Rect got;
    } cases[] = {
        {{100, 100, 300, 200}, false, {100, 100, 520, 360}},  // minimum size
        {{0, 600, 800, 600}, false, {0, 275, 800, 600}},      // top pushed under the menu bar
        {{0, 0, 800, 1000}, false, {0, 0, 800, 875}},         // taller than the visible frame
        {{0, 0, 1440, 900}, true, {0, 0, 1440, 900}},         // covering the menu bar, accepted
        {{0, 0, 100, 900}, true, {0, 0, 520, 900}},           // the minimum holds even so
    };
    for (const Case& c : cases) {
        unconstrained = c.accept;
        host->setFrame(c.asked, true);
        EXPECT_EQ(host->frame(), c.got) << describe(c.asked);
    }
}

TEST_F(SimHostWindowTest, ContentAreaFollowsLayoutNotEveryChange) {
    host->setFrame({100, 100, 1000, 700}, true);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(host->contentAreaScreenRect(), (Rect{110, 110, 980, 624}));

    // Not displayed: the origin follows at once, the size only after layout.
    host->setFrame({50, 100, 1100, 700}, false);
    EXPECT_EQ(host->contentAreaScreenRect(), (Rect{60, 110, 980, 624}));
    host->layoutNow();
    EXPECT_EQ(host->contentAreaScreenRect(), (Rect{60, 110, 1080, 624}));

    // Insets and hidden chrome wait for the end of the turn (or layoutNow).
    host->setChromeHidden(true);
    host->setContentInsets(
        {.tabBarTop = 25, .contentLeading = 10, .contentTrailing = -10, .contentBottom = -70});
    EXPECT_EQ(host->contentAreaScreenRect(), (Rect{60, 110, 1080, 624}));
    sim.queue().runPending();
    EXPECT_EQ(host->contentAreaScreenRect(), (Rect{60, 170, 1080, 700 - 25 - 38 - 70}));

    // An unchanged frame notifies nobody.
    int before = resizes + moves;
    host->setFrame(host->frame(), true);
    EXPECT_EQ(resizes + moves, before);
}

TEST_F(SimHostWindowTest, StandsInTheWindowListAndOrdersDirectlyBelowAWindow) {
    EXPECT_EQ(host->windowNumber(), 0u) << "no number before it is shown";
    auto& app = sim.addApp({.name = "Notes"});
    auto back = sim.addWindow(app, {.title = "back", .frame = {0, 100, 400, 300}});
    auto front = sim.addWindow(app, {.title = "front", .frame = {500, 100, 400, 300}});
    host->show();
    std::uint32_t me = host->windowNumber();
    ASSERT_NE(me, 0u);
    EXPECT_EQ(sim.windowOrder().front(), me);
    EXPECT_TRUE(host->isKey());
    EXPECT_EQ(becameKey, 0) << "delivered on the next turn";
    sim.queue().runPending();
    EXPECT_EQ(becameKey, 1);

    auto list = *sim.windowList(windowlist::onScreenOnly | windowlist::excludeDesktopElements);
    ASSERT_EQ(*list.front().number, me);
    EXPECT_EQ(list.front().ownerPid, sim.thisPid());
    EXPECT_EQ(list.front().bounds, (Rect{270, 900 - 113 - 648, 900, 648}));

    std::uint32_t backNumber = sim.window(back).number;
    host->orderBelow(backNumber);
    EXPECT_EQ(sim.windowOrder(),
              (std::vector<std::uint32_t>{sim.window(front).number, backNumber, me}));
    auto lookup = findWindowNumber(sim, app.pid(), {0, 100, 400, 300}, me);
    ASSERT_TRUE(lookup);
    EXPECT_FALSE(lookup->zezazizerInFront);

    // Another application taking over unkeys it; a click brings it back, keyed and in front.
    ASSERT_TRUE(app.activate());
    EXPECT_FALSE(host->isKey());
    host->userClick();
    EXPECT_TRUE(host->isKey());
    EXPECT_EQ(sim.windowOrder().front(), me);
    sim.queue().runPending();
    EXPECT_EQ(becameKey, 2);

    host->close();
    EXPECT_FALSE(host->isVisible());
    auto after = *sim.windowList(windowlist::excludeDesktopElements);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [&](const WindowInfo& w) { return w.number == me; }));
}

}  // namespace
}  // namespace nestora
