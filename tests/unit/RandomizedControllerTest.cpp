// Random sequences of what users and applications do, checking the model's invariants after
// every step and, when Nestora quits, that every surviving window is back where it was and no
// application is left hidden. Seeds are fixed so a failure can be replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

// Drives the controller with random steps: each World is a fresh simulated desktop with its
// controller, step applies one random action, and checkInvariants reports the first rule that no
// longer holds.
class Randomized : public ::testing::Test {
  protected:
    // Keeps every app and window it creates, including ones that quit or closed, so the end of a
    // run can check each window that survives.
    struct World {
        SimDesktop sim;
        Platform platform = sim.platform();
        DebugLog log{sim.defaults(), sim};
        // Points at the host window that was handed to the controller when it was created.
        SimHostWindow* host = nullptr;
        std::shared_ptr<ZezazizerWindowController> controller;
        std::vector<SimApp*> apps;
        std::vector<AXElement> windows;
        // Holds the frame each window was created with, recorded before any adoption.
        std::map<std::uint32_t, Rect> original;  // by window number
    };

    // Returns an empty string when everything holds, or else the name of the first broken rule: a
    // selection exists exactly when there are tabs and stays in range, no window is held by two
    // tabs, every pid in hiddenByZezaziz still has a tab, and the host's tabs and selection match
    // the controller's.
    static std::string checkInvariants(World& w) {
        auto& c = *w.controller;
        if (c.tabs.empty() != !c.selectedIndex.has_value())
            return "selection vs empty tabs";
        if (c.selectedIndex && (*c.selectedIndex < 0 || *c.selectedIndex >= (int)c.tabs.size())) {
            return "selection out of range";
        }
        std::set<std::uint64_t> seen;
        // Windows count as the same when their AXElement ids match.
        for (const auto& t : c.tabs) {
            if (!seen.insert(t->axWindow.id).second)
                return "a window held by two tabs";
        }
        for (Pid pid : c.hiddenByZezaziz) {
            bool hasTab = std::any_of(c.tabs.begin(), c.tabs.end(),
                                      [pid](const ManagedWindowRef& t) { return t->pid() == pid; });
            if (!hasTab)
                return "an application hidden by the zezazizer without a tab";
        }
        if (w.host->tabs().size() != c.tabs.size() || w.host->selectedTab() != c.selectedIndex) {
            return "views out of date";
        }
        return "";
    }

    // Applies one random action, then runPending lets queued work settle before the invariants are
    // checked.
    static void step(World& w, std::mt19937& rng) {
        auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        auto& c = *w.controller;
        // The values run from 0 to 10; 0 and 1 both create a window, so creation is twice as
        // likely as any other action, and 10 goes to the default branch.
        switch (pick(11)) {
            case 0:
            case 1: {  // a new window, maybe of a new application, adopted
                // A new application a third of the time, and always when there is none yet.
                if (w.apps.empty() || pick(3) == 0) {
                    w.apps.push_back(
                        &w.sim.addApp({.name = "App" + std::to_string(w.apps.size())}));
                }
                SimApp& app = *w.apps[static_cast<size_t>(pick((int)w.apps.size()))];
                // Apps that quit stay in the list, so a pick can land on one; the step then does
                // nothing.
                if (app.isTerminated())
                    return;
                WindowSetup setup;
                // x is in 0..599, y in 30..329, width in 200..899 and height in 150..649.
                setup.frame = {double(pick(600)), double(30 + pick(300)), double(200 + pick(700)),
                               double(150 + pick(500))};
                // One window in four refuses to shrink below its starting size.
                if (pick(4) == 0)
                    setup.minSize = Size{setup.frame.width, setup.frame.height};
                if (pick(6) == 0)
                    setup.fullScreen = true;
                if (setup.fullScreen && pick(3) == 0)
                    setup.fullScreenExitDelay = std::nullopt;
                if (!setup.fullScreen && pick(8) == 0)
                    setup.minimized = true;
                if (pick(8) == 0)
                    setup.sizeSettable = false;
                AXElement win = w.sim.addWindow(app, setup);
                w.windows.push_back(win);
                w.original[w.sim.window(win).number] = setup.frame;
                // About a quarter of new windows are never adopted, so the final check also proves
                // that they were left alone.
                if (pick(4) != 0)
                    c.adoptWindow(app.ref(), win);
                break;
            }
            case 2: {  // adopt any known window again (maybe already a tab)
                if (w.windows.empty())
                    return;
                // The window picked may already be a tab, which tests that a second adoption adds
                // no duplicate.
                AXElement win = w.windows[static_cast<size_t>(pick((int)w.windows.size()))];
                SimApp* app = w.sim.findApp(win.pid);
                if (app && !app->isTerminated())
                    c.adoptWindow(app->ref(), win);
                break;
            }
            case 3:
                // The range is one past the number of tabs, so out-of-range indices are tried too,
                // including 0 when there are no tabs.
                c.selectTab(pick((int)c.tabs.size() + 1));
                break;
            case 4:
                c.releaseTab(pick((int)c.tabs.size() + 1));
                break;
            case 5: {  // drag or resize the zezazizer
                Rect f = w.host->frame();
                if (pick(2) == 0) {
                    // Moves by up to 20 points each way.
                    w.host->userMove({f.x + pick(41) - 20, f.y + pick(41) - 20});
                } else {
                    w.host->beginLiveResize();
                    // Width and height change by up to 40 points each way inside one begin and end
                    // pair.
                    w.host->userResize(
                        {f.x, f.y, f.width + pick(81) - 40, f.height + pick(81) - 40});
                    w.host->endLiveResize();
                }
                break;
            }
            case 6: {  // an application closes one of its windows
                if (w.windows.empty())
                    return;
                w.sim.closeWindow(w.windows[static_cast<size_t>(pick((int)w.windows.size()))]);
                break;
            }
            case 7: {  // an application quits
                // Only one time in three does a quit actually happen.
                if (w.apps.empty() || pick(3) != 0)
                    return;
                SimApp* app = w.apps[static_cast<size_t>(pick((int)w.apps.size()))];
                if (!app->isTerminated())
                    w.sim.quitApp(*app);
                break;
            }
            case 8:
                w.host->userToggleFullScreen();
                break;
            case 9:
                w.host->userClick();
                break;
            default:
                // Advances the clock by 0, 0.4, 0.8 or 1.2 seconds.
                w.sim.queue().advance(pick(4) * 0.4);
                break;
        }
        w.sim.queue().runPending();
    }
};

// 4000 seeded runs of 40 steps each; the invariants are asserted after every step, and at the end
// restoreAll followed by destroying the controller must return each open window to its creation
// frame and leave no running app hidden.
TEST_F(Randomized, NothingIsLost) {
    const int sequences = 4000;
    const int steps = 40;
    size_t maxTabs = 0;
    long restoredFromFullScreen = 0;
    for (int seed = 1; seed <= sequences; ++seed) {
        // The run number is the seed, so the seed in a failure message replays the exact same
        // sequence.
        std::mt19937 rng(static_cast<unsigned>(seed));
        World w;
        auto window = w.sim.createHostWindow();
        w.host = window.get();
        w.controller = ZezazizerWindowController::create(w.platform, w.log, std::move(window));
        w.controller->showWindow();
        for (int i = 0; i < steps; ++i) {
            step(w, rng);
            maxTabs = std::max(maxTabs, w.controller->tabs.size());
            // Counts, step by step, the tabs flagged wasFullScreen, to show that the full-screen
            // path was reached at least once.
            restoredFromFullScreen +=
                std::count_if(w.controller->tabs.begin(), w.controller->tabs.end(),
                              [](const ManagedWindowRef& t) { return t->wasFullScreen; });
            std::string broken = checkInvariants(w);
            ASSERT_EQ(broken, "") << "seed " << seed << " step " << i;
        }
        // Nestora quits: everything is handed back.
        w.controller->restoreAll();
        w.controller.reset();
        w.sim.queue().advance(4.0);  // full-screen exits under way finish on their own
        for (const AXElement& win : w.windows) {
            const SimWindow& sw = w.sim.window(win);
            if (sw.closed)
                continue;
            const Rect expected = w.original[sw.number];
            // A window still in full screen is judged by its windowed frame.
            const Rect actual = sw.fullScreen ? sw.windowedFrame : sw.frame;
            ASSERT_EQ(actual, expected) << "seed " << seed << " window " << sw.number;
        }
        for (SimApp* app : w.apps) {
            // Apps that quit are excused; only an app that is still running and hidden fails.
            ASSERT_FALSE(app->isHidden() && !app->isTerminated()) << "seed " << seed;
        }
    }
    // The sequences did reach the interesting states.
    EXPECT_GE(maxTabs, 6u);
    EXPECT_GT(restoredFromFullScreen, 0);
}

}  // namespace
}  // namespace nestora
