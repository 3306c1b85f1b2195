// Launch sequence, welcome rule and termination.
#include "app/AppDelegate.h"

namespace nestora {

AppDelegate::AppDelegate(Platform& platform, DebugLog& log, AppServices services)
    : platform_(platform), log_(log), services_(std::move(services)) {}

AppDelegate::~AppDelegate() = default;

// The menu is built first; the updater is created here only when the bundle names a feed, and the
// window comes last, through finishLaunching.
void AppDelegate::applicationDidFinishLaunching() {
    if (services_.buildMainMenu)
        services_.buildMainMenu();
    // The menu offers "Check for Updates…" only with a feed, and that creates the updater.
    if (hasUpdateFeed())
        updaterController();
    finishLaunching();
}

void AppDelegate::finishLaunching() {
    // A second call finds the controller already set and returns, so the window, its closing
    // handler and the welcome check run only once.
    if (windowController_)
        return;
    windowController_ =
        ZezazizerWindowController::create(platform_, log_, services_.makeZezazizerWindow());
    // The handler captures this, so it must not run after the delegate is gone.
    windowController_->onWindowClosed = [this] {
        if (applicationShouldTerminateAfterLastWindowClosed())
            terminate();
    };
    windowController_->showWindow();
    if (services_.activateIgnoringOtherApps)
        services_.activateIgnoringOtherApps();
    if (shouldShowWelcome())
        showWelcome(true);
    // The answer is not used here: every adoption and picker opening checks trust again.
    platform_.ax.isProcessTrusted(true);
    if (services_.scheduleStartupHooks)
        services_.scheduleStartupHooks();
}

// An explicit NestoraWelcome value wins either way. Without it, the welcome shows until
// NestoraWelcomeShown is set. With both keys absent, the result is true.
bool AppDelegate::shouldShowWelcome() const {
    if (platform_.defaults.hasObject("NestoraWelcome")) {
        return platform_.defaults.boolForKey("NestoraWelcome");
    }
    return !platform_.defaults.boolForKey("NestoraWelcomeShown");
}

void AppDelegate::showWelcome(bool firstRun) {
    // Only a first run records the welcome as shown, so showWelcome(false) can reopen it without
    // touching the flag.
    if (firstRun)
        platform_.defaults.setBool("NestoraWelcomeShown", true);
    if (services_.showWelcome)
        services_.showWelcome(firstRun);
}

void AppDelegate::applicationWillTerminate() {
    // terminate() calls this before quitting, so a later direct call finds terminated_ set and the
    // windows are restored only once.
    if (terminated_)
        return;
    terminated_ = true;
    if (windowController_)
        windowController_->restoreAll();
}

void AppDelegate::terminate() {
    applicationWillTerminate();
    if (services_.quit)
        services_.quit();
}

bool AppDelegate::hasUpdateFeed() {
    // The optional caches the answer. Only the key's presence counts, not its value.
    if (!hasUpdateFeed_) {
        hasUpdateFeed_ = platform_.bundle.objectForInfoDictionaryKey("SUFeedURL").has_value();
    }
    return *hasUpdateFeed_;
}

Updater* AppDelegate::updaterController() {
    // Without a factory, updater_ stays null and each call repeats only the cached feed check.
    if (!updater_ && hasUpdateFeed() && services_.updaterFactory) {
        updater_ = services_.updaterFactory->create(hasUpdateFeed());
    }
    return updater_.get();
}

}  // namespace nestora
