// Windows in the platform's full screen (taken out to be adopted, sent back on release) and the
// zezazizer's own full-screen mode.
#include <gtest/gtest.h>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

using FullScreen = ControllerFixture;

TEST_F(FullScreen, AWindowIsAdoptedAtItsWindowedFrameOnceItHasLeft) {
    SimApp& app = sim.addApp({.name = "Movie"});
    const Rect windowed{120, 90, 640, 480};
    AXElement w =
        sim.addWindow(app, {.frame = windowed, .fullScreen = true, .fullScreenExitDelay = 0.45});
    int completions = 0;
    controller->adoptWindow(app.ref(), w, [&completions] { ++completions; });
    // Adoption waits for the exit to finish, so neither a tab nor a completion exists yet.
    EXPECT_TRUE(controller->tabs.empty());
    EXPECT_EQ(completions, 0);
    // Advancing 0.6 s passes the 0.45 s delay, so the tab is created and the completion runs
    // exactly once.
    sim.queue().advance(0.6);
    ASSERT_EQ(controller->tabs.size(), 1u);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(controller->tabs[0]->wasFullScreen);
    // The recorded frame is the windowed one, not the full-screen one.
    EXPECT_EQ(controller->tabs[0]->originalFrame, windowed);
    EXPECT_EQ(frameOf(w), contentAX());

    // Released: back to its windowed frame first, then into full screen.
    const size_t before = sim.axWrites().size();
    controller->releaseTab(0);
    std::vector<std::string> writes;
    for (size_t i = before; i < sim.axWrites().size(); ++i) {
        if (sim.axWrites()[i].element == w)
            writes.push_back(sim.axWrites()[i].attribute);
    }
    // Only writes to this window are kept: size, position, size again, then the full-screen
    // attribute, so the windowed frame is restored before full screen is requested.
    EXPECT_EQ(writes, (std::vector<std::string>{"AXSize", "AXPosition", "AXSize", "AXFullScreen"}));
    EXPECT_TRUE(sim.window(w).fullScreen);
    EXPECT_EQ(logLinesStartingWith("RESTORE app=Movie back to full screen"), 1);
}

TEST_F(FullScreen, RefusalsAndTimeouts) {
    struct Case {
        const char* name;
        std::optional<std::string> appName;
        WindowSetup setup;
        // How far the queue is advanced before checking; the not-settable case uses 0 because its
        // refusal appears without any waiting.
        double wait;
        bool timedOut;
        const char* title;
    } cases[] = {
        {"not settable",
         "Movie",
         {.fullScreen = true, .fullScreenSettable = false},
         0,
         false,
         "Movie won\u2019t leave full screen"},
        {"never leaves",
         std::nullopt,
         {.fullScreen = true, .fullScreenExitDelay = std::nullopt},
         3.2,
         true,
         "That app won\u2019t leave full screen"},
    };
    for (const auto& c : cases) {
        SimApp& app = sim.addApp({.name = c.appName});
        AXElement w = sim.addWindow(app, c.setup);
        const size_t alerts = sim.alertsShown().size();
        int completions = 0;
        controller->adoptWindow(app.ref(), w, [&completions] { ++completions; });
        sim.queue().advance(c.wait);
        EXPECT_TRUE(controller->tabs.empty()) << c.name;
        // Each case adds exactly one alert, creates no tab, and still runs the completion once.
        ASSERT_EQ(sim.alertsShown().size(), alerts + 1) << c.name;
        EXPECT_EQ(sim.alertsShown().back().message, c.title) << c.name;
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_EQ(logLinesStartingWith("FULLSCREEN exit timed out"), c.timedOut ? 1 : 0) << c.name;
    }
}

TEST_F(FullScreen, ReadingFalseIsNotEnoughWhileThePositionIsStillFixed) {
    SimApp& app = sim.addApp({.name = "Movie"});
    // The full-screen attribute reads false before the 1.0 s exit has actually finished.
    AXElement w = sim.addWindow(
        app, {.fullScreen = true, .fullScreenExitDelay = 1.0, .fullScreenReadsFalseEarly = true});
    controller->adoptWindow(app.ref(), w);
    // At 0.5 s the attribute already reads false, but adoption still waits; by 1.2 s the exit is
    // done and the tab exists.
    sim.queue().advance(0.5);
    EXPECT_TRUE(controller->tabs.empty());
    sim.queue().advance(0.7);
    EXPECT_EQ(controller->tabs.size(), 1u);
}

TEST_F(FullScreen, AnAbandonedWaitDoesNothing) {
    SimApp& app = sim.addApp({.name = "Movie"});
    AXElement w = sim.addWindow(app, {.fullScreen = true, .fullScreenExitDelay = std::nullopt});
    int completions = 0;
    controller->adoptWindow(app.ref(), w, [&completions] { ++completions; });
    // The controller is destroyed while it is still waiting; the pending check must then neither
    // run the completion nor show an alert.
    controller.reset();
    sim.queue().advance(5.0);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(sim.alertsShown().empty());
}

TEST_F(FullScreen, ModeInsetsFollowTheScreen) {
    struct Case {
        const char* name;
        Screen screen;
        ContentInsets expected;
    } cases[] = {
        {"menu bar and a 70-point dock at the bottom",
         {{0, 0, 1440, 900}, {0, 70, 1440, 805}},
         {25, 10, -10, -70}},
        {"no menu bar, no dock", {{0, 0, 1440, 900}, {0, 0, 1440, 900}}, {0, 10, -10, -10}},
        {"dock on the left", {{0, 0, 1440, 900}, {64, 0, 1376, 875}}, {25, 64, -10, -10}},
    };
    // The screen is given as its frame and its visible frame. In the first case the visible frame
    // leaves 900 − 70 − 805 = 25 points at the top and 70 at the bottom, giving 25 and −70; an
    // edge with nothing on it gets 10 or −10.
    for (const auto& c : cases) {
        sim.setScreens({c.screen});
        // Lets the screen change be handled before the mode is entered.
        sim.queue().runPending();
        controller->enterFullScreenMode();
        EXPECT_EQ(host->contentInsets(), c.expected) << c.name;
        EXPECT_EQ(host->frame(), c.screen.frame) << c.name;
        EXPECT_TRUE(host->chromeHidden()) << c.name;
        EXPECT_TRUE(host->exitButtonVisible()) << c.name;
        controller->exitFullScreenMode();
        // Leaving the mode puts the insets back to their defaults.
        EXPECT_EQ(host->contentInsets(), ContentInsets{}) << c.name;
    }
}

TEST_F(FullScreen, ModeEnterRefitAndExit) {
    SimApp& app = sim.addApp({.name = "A"});
    AXElement w = adoptNew(app, {});
    const Rect before = host->frame();
    // Outside the mode, cancelling changes neither the mode nor the frame.
    host->userCancel();  // Escape outside the mode
    EXPECT_FALSE(controller->isFullScreenMode);
    EXPECT_EQ(host->frame(), before);

    host->userToggleFullScreen();
    ASSERT_TRUE(controller->isFullScreenMode);
    EXPECT_EQ(frameOf(w), contentAX());
    EXPECT_EQ(logLinesStartingWith("FULLSCREEN entered on screen "), 1);

    // Counters are reset so that only the calls made during the next one-second tick are counted.
    sim.resetCalls();
    sim.queue().advance(1.0);
    EXPECT_EQ(logLinesStartingWith("FULLSCREEN re-fitted"), 0);
    EXPECT_EQ(sim.calls("setAttribute:AXSize"), 0) << "re-fit without change pins nothing";

    // A dock appears: the next tick re-fits.
    sim.setScreens({{{0, 0, 1440, 900}, {0, 48, 1440, 827}}});
    sim.queue().advance(1.0);
    EXPECT_EQ(host->contentInsets().contentBottom, -48);
    EXPECT_EQ(frameOf(w), contentAX());

    host->userExitFullScreen();
    EXPECT_FALSE(controller->isFullScreenMode);
    // Leaving the mode restores the frame from before entering and shows the chrome again, while
    // the window stays fitted to the content.
    EXPECT_EQ(host->frame(), before);
    EXPECT_FALSE(host->chromeHidden());
    EXPECT_EQ(frameOf(w), contentAX());
}

TEST_F(FullScreen, AdoptingLeavesTheModeButReselectingDoesNot) {
    SimApp& app = sim.addApp({.name = "A"});
    AXElement first = adoptNew(app, {});
    controller->enterFullScreenMode();
    // Adopting the window that is already held keeps the mode; adopting a new window leaves it.
    controller->adoptWindow(app.ref(), first);
    EXPECT_TRUE(controller->isFullScreenMode);
    adoptNew(app, {.title = "second"});
    EXPECT_FALSE(controller->isFullScreenMode);
}

TEST_F(FullScreen, TheZezazizerNeverGrowsInTheMode) {
    controller->enterFullScreenMode();
    const Rect before = host->frame();
    // A grow request of any size leaves the frame as it was while the mode is on.
    controller->growZezazizer({3000, 3000});
    EXPECT_EQ(host->frame(), before);
}

}  // namespace
}  // namespace nestora
