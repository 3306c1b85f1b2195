// Launch and termination: the welcome rule, the once-only launch continuation, the updater that
// exists only with a feed, and quitting through the restore path.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimHostWindow.h"

namespace nestora {
namespace {

struct Launch {
    // The member order below matters: sim, defaults and bundle are declared before platform and
    // log, which are built from them.
    explicit Launch(std::map<std::string, std::string> args = {},
                    std::shared_ptr<DefaultsStore> store = std::make_shared<MemoryDefaultsStore>())
        : defaults(std::move(store), std::move(args)),
          platform{sim.queue(), sim, sim, sim, sim, sim, defaults, sim, sim, sim, sim, bundle},
          log(defaults, sim) {
        // Counts windows made and hands out simulated host windows, so tests can drive user
        // actions on them.
        services.makeZezazizerWindow = [this] {
            ++windowsMade;
            return std::unique_ptr<HostWindow>(sim.createHostWindow());
        };
        // Records the firstRun flag of each welcome shown; an empty vector means none was shown.
        services.showWelcome = [this](bool firstRun) { welcomes.push_back(firstRun); };
        services.quit = [this] { ++quits; };
        services.updaterFactory = &sim;
    }

    // The delegate is built on first use, so a test can change services or bundle before it
    // exists.
    AppDelegate& delegate() {
        if (!app)
            app = std::make_unique<AppDelegate>(platform, log, services);
        return *app;
    }

    SimDesktop sim;
    UserDefaults defaults;
    BundleInfo bundle;
    Platform platform;
    DebugLog log;
    AppServices services;
    std::unique_ptr<AppDelegate> app;
    int windowsMade = 0;
    int quits = 0;
    std::vector<bool> welcomes;
};

TEST(AppDelegate, WelcomeRule) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> args;
        std::optional<std::string> shownBefore;
        bool shows;
    } cases[] = {
        {"first launch", {}, std::nullopt, true},
        {"second launch", {}, "YES", false},
        {"forced off on first launch", {{"NestoraWelcome", "NO"}}, std::nullopt, false},
        {"forced on after it was shown", {{"NestoraWelcome", "YES"}}, "YES", true},
        {"malformed value reads as off", {{"NestoraWelcome", "perhaps"}}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<MemoryDefaultsStore>();
        if (c.shownBefore)
            store->setValue("NestoraWelcomeShown", *c.shownBefore);
        Launch launch(c.args, store);
        launch.delegate().applicationDidFinishLaunching();
        EXPECT_EQ(launch.welcomes, c.shows ? std::vector<bool>{true} : std::vector<bool>{})
            << c.name;
        // Showing it in first-run mode marks it shown; not showing leaves the flag as it was.
        EXPECT_EQ(store->value("NestoraWelcomeShown"),
                  c.shows ? std::optional<std::string>("YES") : c.shownBefore)
            << c.name;
    }
}

TEST(AppDelegate, FinishLaunchingRunsOnce) {
    Launch launch;
    int hooks = 0;
    // Set before the delegate is first built, so the startup hooks are part of the launch this
    // test counts.
    launch.services.scheduleStartupHooks = [&hooks] { ++hooks; };
    launch.delegate().applicationDidFinishLaunching();
    auto controller = launch.delegate().windowController();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->window()->isVisible());
    const int prompts = launch.sim.calls("isProcessTrusted");
    // The trust check runs once at launch; the second finishLaunching must not repeat it.
    EXPECT_EQ(prompts, 1);

    // Calling the continuation again must reuse everything: same controller, no new window,
    // welcome, prompt or hooks.
    launch.delegate().finishLaunching();
    EXPECT_EQ(launch.delegate().windowController(), controller);
    EXPECT_EQ(launch.windowsMade, 1);
    EXPECT_EQ(launch.welcomes.size(), 1u);
    EXPECT_EQ(launch.sim.calls("isProcessTrusted"), prompts);
    EXPECT_EQ(hooks, 1);
}

TEST(AppDelegate, UpdaterExistsOnlyWithAFeed) {
    {
        Launch launch;
        launch.delegate().applicationDidFinishLaunching();
        EXPECT_FALSE(launch.delegate().hasUpdateFeed());
        EXPECT_EQ(launch.delegate().updaterController(), nullptr);
        EXPECT_EQ(launch.sim.updatersCreated(), 0);
    }
    {
        Launch launch;
        // Assigned before delegate() is first called, so the delegate is built with a bundle that
        // names a feed.
        launch.bundle = BundleInfo(std::map<std::string, std::string>{
            {"SUFeedURL", "https://example.invalid/appcast.xml"}});
        launch.delegate().applicationDidFinishLaunching();
        EXPECT_EQ(launch.sim.updatersCreated(), 1) << "created at launch, started";
        Updater* first = launch.delegate().updaterController();
        EXPECT_NE(first, nullptr);
        // Asking again returns the same updater; still only one was ever created.
        EXPECT_EQ(launch.delegate().updaterController(), first);
        EXPECT_EQ(launch.sim.updatersCreated(), 1);
    }
}

TEST(AppDelegate, ClosingTheWindowQuitsThroughTheRestorePath) {
    Launch launch;
    launch.delegate().applicationDidFinishLaunching();
    auto controller = launch.delegate().windowController();
    std::vector<std::pair<AXElement, Rect>> originals;
    for (int i = 0; i < 3; ++i) {
        SimApp& app = launch.sim.addApp({.name = "App" + std::to_string(i)});
        // The three windows get different frames, e.g. the third is at (130, 140), so a restore to
        // the wrong frame would be caught.
        Rect frame{50.0 + 40 * i, 80.0 + 30 * i, 500, 400};
        AXElement w = launch.sim.addWindow(app, {.frame = frame});
        controller->adoptWindow(app.ref(), w);
        originals.emplace_back(w, frame);
    }
    ASSERT_EQ(controller->tabs.size(), 3u);
    // Adoption moves the window, so the restore check below is not trivially true.
    EXPECT_NE(launch.sim.window(originals[0].first).frame, originals[0].second);

    // A user close on the host window ends in a single quit, but only after every adopted window
    // has its frame back and no app is left hidden.
    static_cast<SimHostWindow*>(controller->window())->userClose();
    EXPECT_EQ(launch.quits, 1);
    for (const auto& [w, frame] : originals)
        EXPECT_EQ(launch.sim.window(w).frame, frame);
    for (const auto& tab : controller->tabs)
        EXPECT_FALSE(tab->app->isHidden());
    // A second request to quit does not restore again.
    launch.sim.resetCalls();
    launch.delegate().terminate();
    // No size writes on a second terminate shows the restore ran only once.
    EXPECT_EQ(launch.sim.calls("setAttribute:AXSize"), 0);
}

}  // namespace
}  // namespace nestora
