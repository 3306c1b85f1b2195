// The zezazizer's own full-screen mode: the window covers its whole screen on the current desktop
// (never a desktop of its own), its chrome hidden, the content area clear of menu bar and docks.
#include <algorithm>

#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// The window's own screen comes first, then the main screen. The result can still be absent.
std::optional<Screen> ZezazizerWindowController::zezazizerScreen() {
    if (auto screen = window_->screen())
        return screen;
    return platform_.screens.mainScreen();
}

ContentInsets ZezazizerWindowController::fullScreenInsets(const Screen& screen) const {
    const Rect& f = screen.frame;
    const Rect& v = screen.visibleFrame;
    ContentInsets insets;
    // tabBarTop is the gap above the visible frame. The other insets are at least contentInset,
    // and the trailing and bottom ones are negative offsets from the far edges. For example, a
    // 900-tall frame whose visible frame spans y 70 to 875 gives tabBarTop 25 and contentBottom
    // −70.
    insets.tabBarTop = std::max(0.0, f.maxY() - v.maxY());
    insets.contentLeading = std::max(v.minX() - f.minX(), contentInset);
    insets.contentTrailing = -std::max(f.maxX() - v.maxX(), contentInset);
    insets.contentBottom = -std::max(v.minY() - f.minY(), contentInset);
    return insets;
}

void ZezazizerWindowController::toggleFullScreenMode() {
    if (isFullScreenMode) {
        exitFullScreenMode();
    } else {
        enterFullScreenMode();
    }
}

void ZezazizerWindowController::enterFullScreenMode() {
    if (isFullScreenMode)
        return;
    auto screen = zezazizerScreen();
    if (!screen)
        return;
    // The frame is saved before anything changes it, so leaving the mode can put the window back.
    savedZezazizerFrame = window_->frame();
    isFullScreenMode = true;
    window_->setChromeHidden(true);
    window_->setExitButtonVisible(true, exitButtonWidth);
    fitZezazizerToScreen(*screen);
    bringSelectedForward();
    log_("FULLSCREEN entered on screen %@ zezazizer=%@", screen->frame, window_->frame());
}

void ZezazizerWindowController::exitFullScreenMode() {
    if (!isFullScreenMode)
        return;
    isFullScreenMode = false;
    window_->setChromeHidden(false);
    window_->setExitButtonVisible(false, 0);
    window_->setContentInsets(ContentInsets{});
    // The saved frame is restored only if one exists, and then cleared so the next entry saves a
    // fresh one.
    if (savedZezazizerFrame)
        window_->setFrame(*savedZezazizerFrame, true);
    savedZezazizerFrame.reset();
    window_->layoutNow();
    pinAll("layout");
    bringSelectedForward();
    log_("FULLSCREEN exited, zezazizer=%@", window_->frame());
}

bool ZezazizerWindowController::fitZezazizerToScreen(const Screen& screen) {
    const ContentInsets insets = fullScreenInsets(screen);
    // When the insets and the frame already match, nothing is touched and false is returned, so
    // refitFullScreenIfNeeded logs only real changes.
    if (window_->contentInsets() == insets && window_->frame() == screen.frame)
        return false;
    window_->setContentInsets(insets);
    window_->setFrame(screen.frame, true);
    window_->layoutNow();
    pinAll("layout");
    return true;
}

void ZezazizerWindowController::refitFullScreenIfNeeded() {
    if (!isFullScreenMode)
        return;
    auto screen = zezazizerScreen();
    if (!screen)
        return;
    if (fitZezazizerToScreen(*screen))
        log_("FULLSCREEN re-fitted to %@", screen->frame);
}

void ZezazizerWindowController::screenParametersChanged() {
    if (!isFullScreenMode)
        return;
    // If no screen is left to cover, the mode is exited instead.
    if (auto screen = zezazizerScreen()) {
        fitZezazizerToScreen(*screen);
    } else {
        exitFullScreenMode();
    }
}

}  // namespace nestora
