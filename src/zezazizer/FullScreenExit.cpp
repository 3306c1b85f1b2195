// Windows in the platform's full screen: asking them to leave it, waiting until they are ordinary
// movable windows again (or giving up with an alert), and sending them back on restore.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// One wait per request; held only by its pending checks, and the controller only weakly.
struct ZezazizerWindowController::FullScreenExitWait {
    AppRef app;
    AXElement window;
    std::function<void()> completion;
    double deadline = 0;  // wall clock
};

void ZezazizerWindowController::startFullScreenExit(const AppRef& app, const AXElement& window,
                                                    std::function<void()> completion) {
    AXSettableResult settable = ax_.isSettable(axname::fullScreen, window);
    if (settable.error != axerr::success || !settable.settable) {
        showFullScreenRefusal(app);
        if (completion)
            completion();
        return;
    }
    ax_.setFullScreen(window, false);  // a failure is logged; the wait decides
    auto wait = std::make_shared<FullScreenExitWait>();
    wait->app = app;
    wait->window = window;
    wait->completion = std::move(completion);
    wait->deadline = platform_.queue.now() + fullScreenDeadline;
    pollFullScreenExit(wait);
}

void ZezazizerWindowController::pollFullScreenExit(
    const std::shared_ptr<FullScreenExitWait>& wait) {
    bool out = false;
    if (!ax_.isFullScreen(wait->window)) {
        // Only a definite "not movable" keeps waiting; a failed question counts as out.
        AXSettableResult movable = ax_.isSettable(axname::position, wait->window);
        out = movable.error != axerr::success || movable.settable;
    }
    if (out)
        return finishFullScreenExit(true, wait);
    if (platform_.queue.now() < wait->deadline) {
        std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
        platform_.queue.after(fullScreenPollPeriod, [weak, wait] {
            if (auto self = weak.lock())
                self->pollFullScreenExit(wait);
        });
        return;
    }
    log_("FULLSCREEN exit timed out");
    finishFullScreenExit(false, wait);
}

void ZezazizerWindowController::finishFullScreenExit(
    bool ok, const std::shared_ptr<FullScreenExitWait>& wait) {
    if (ok) {
        adopt(wait->app, wait->window, true);
    } else {
        showFullScreenRefusal(wait->app);
    }
    if (wait->completion)
        wait->completion();
}

void ZezazizerWindowController::showFullScreenRefusal(const AppRef& app) {
    auto name = app->localizedName();
    AlertContent alert;
    alert.message = (name ? *name : std::string("That app")) + " won\u2019t leave full screen";
    alert.informativeText =
        "A full-screen window sits alone in its own Space, and macOS will not let another app move "
        "it. Nestora asked this one to leave full screen and it stayed.\n\n"
        "Take it out of full screen yourself \u2014 green button, or \u2303\u2318F \u2014 then try "
        "again.";
    alert.buttons = {"OK"};
    platform_.alerts.runModal(alert);
}

void ZezazizerWindowController::returnToFullScreen(const ManagedWindow& tab) {
    AXSettableResult settable = ax_.isSettable(axname::fullScreen, tab.axWindow);
    if (settable.error != axerr::success || !settable.settable)
        return;
    ax_.setFullScreen(tab.axWindow, true);
    log_("RESTORE app=%@ back to full screen", appName(*tab.app));
}

}  // namespace nestora
