// Turning a chosen window into a tab: the adopt request with its permission gate, the adoption
// proper, growing the zezazizer for a window that will not shrink, and revealing a hidden
// application.
#include <algorithm>

#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

void ZezazizerWindowController::revealHiddenApp(const AppRef& app) {
    // The delayed check holds the controller only weakly, so it does nothing once the controller
    // is gone. It adopts only the first standard window, and nothing if there is none.
    app->unhide();
    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    platform_.queue.after(revealDelay, [weak, app] {
        auto self = weak.lock();
        if (!self)
            return;
        AXElementList windows = self->ax_.standardWindows(app->processIdentifier());
        if (!windows.empty())
            self->adoptWindow(app, windows.front());
    });
}

void ZezazizerWindowController::adoptWindow(const AppRef& app, const AXElement& window,
                                            std::function<void()> completion) {
    // completion is captured by reference, so done must be used before completion is moved into
    // startFullScreenExit, which calls it later itself.
    auto done = [&completion] {
        if (completion)
            completion();
    };
    if (!ensureAccessibilityTrusted())
        return done();

    // A window that is already a tab is just selected, not added twice.
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (ax_.sameElement(tabs[i]->axWindow, window)) {
            selectTab(static_cast<int>(i));
            return done();
        }
    }

    if (isFullScreenMode)
        exitFullScreenMode();

    // The unminimize write's result is not checked; adopt then decides on its own whether the
    // window is alive.
    if (!ax_.isFullScreen(window)) {
        if (ax_.isMinimized(window))
            platform_.ax.setAttribute(window, axname::minimized, false);
        adopt(app, window, false);
        return done();
    }
    startFullScreenExit(app, window, std::move(completion));
}

// Whatever button is pressed, the result is false. The adoption is dropped, and the user must ask
// again once access is granted.
bool ZezazizerWindowController::ensureAccessibilityTrusted() {
    if (platform_.ax.isProcessTrusted(true))
        return true;
    AlertContent alert;
    alert.message = "Accessibility permission required";
    alert.informativeText =
        "Nestora moves and resizes other apps\u2019 windows, which needs Accessibility access.\n\n"
        "In System Settings \u2192 Privacy & Security \u2192 Accessibility, enable Nestora \u2014 "
        "if it "
        "isn\u2019t listed, add it with the + button. If Nestora is listed but still blocked, "
        "remove "
        "it with the \u2212 button and add it again \u2014 a stale entry from an older build no "
        "longer "
        "matches.";
    alert.buttons = {"Open System Settings", "Cancel"};
    if (platform_.alerts.runModal(alert) == alertFirstButtonReturn) {
        platform_.workspace.openURL(
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    }
    return false;
}

void ZezazizerWindowController::adopt(const AppRef& app, const AXElement& window,
                                      bool fromFullScreen) {
    // These checks repeat because adopt also runs after the full-screen wait, when the window may
    // have closed or been adopted meanwhile.
    if (!ax_.isAlive(window))
        return;
    if (std::any_of(tabs.begin(), tabs.end(), [&](const ManagedWindowRef& tab) {
            return ax_.sameElement(tab->axWindow, window);
        })) {
        return;
    }
    // Where it was, read before anything moves it.
    std::optional<Rect> originalFrame = ax_.frame(window);
    std::string title = ax_.title(window);
    tabs.push_back(std::make_shared<ManagedWindow>(app, window, std::move(title), originalFrame,
                                                   fromFullScreen));
    // The new tab is last and becomes the selected one.
    selectedIndex = static_cast<int>(tabs.size()) - 1;
    refreshTabBar();
    applyHiding();
    pinAll("layout");

    ManagedWindowRef added = tabs.back();
    if (added->minimumSize) {
        Rect area = window_->contentAreaScreenRect();
        // Growth happens only when the content area is short by more than growthSlack in width or
        // height.
        if (area.width + growthSlack < added->minimumSize->width ||
            area.height + growthSlack < added->minimumSize->height) {
            growZezazizer(*added->minimumSize);
            pin(added, "after-grow", false);
        }
    }
    bringSelectedForward();
}

void ZezazizerWindowController::growZezazizer(Size toFit) {
    // The zezazizer is not grown during a live resize or in its own full-screen mode. For example,
    // an area of 800×600 with toFit 900×500 gives dw 100 and dh 0, so only the width grows.
    if (window_->inLiveResize() || isFullScreenMode)
        return;
    const Rect area = window_->contentAreaScreenRect();
    const double dw = std::max(0.0, toFit.width - area.width);
    const double dh = std::max(0.0, toFit.height - area.height);
    if (dw <= 0 && dh <= 0)
        return;

    Rect visible;
    if (auto screen = window_->screen()) {
        visible = screen->visibleFrame;
    } else if (auto main = platform_.screens.mainScreen()) {
        visible = main->visibleFrame;
    }
    const Rect f = window_->frame();
    // The grown size is capped at the visible frame, so a very large minimum may still not fit.
    const double w = std::min(visible.width, f.width + dw);
    const double h = std::min(visible.height, f.height + dh);
    // Keep the bottom-left corner where it fits: grow right and up, pushed back inside.
    const double x = std::min(visible.maxX() - w, std::max(f.minX(), visible.minX()));
    const double y = std::min(visible.maxY() - h, std::max(f.minY(), visible.minY()));
    const Rect grown{x, y, w, h};
    window_->setFrame(grown, true);
    // The layout runs now, so the pin that follows sees the new content area.
    window_->layoutNow();
    log_("GROW zezazizer to %@ for window minimum %@", grown, toFit);
}

}  // namespace nestora
