// Handing windows back: releasing a tab, restoring everything at quit, and an application that
// quits while it has tabs. Nothing here closes a window or ends an application.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

void ZezazizerWindowController::releaseTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    ManagedWindowRef released = tabs[static_cast<size_t>(index)];
    tabs.erase(tabs.begin() + index);
    adjustSelection(index);
    released->app->unhide();
    hiddenByZezaziz.erase(released->pid());
    restore(*released);
    refreshTabBar();
    applyHiding();
    pinAll("layout");
    // The released window ends in front, above the zezazizer.
    released->app->activate();
    ax_.raise(released->axWindow);
}

void ZezazizerWindowController::releaseActiveTab() {
    if (selectedIndex)
        releaseTab(*selectedIndex);
}

void ZezazizerWindowController::restore(const ManagedWindow& tab) {
    if (!ax_.isAlive(tab.axWindow))
        return;
    if (tab.originalFrame) {
        ax_.setFrame(tab.axWindow, *tab.originalFrame);
        log_("RESTORE app=%@ to %@", appName(*tab.app), *tab.originalFrame);
        if (tab.wasFullScreen)
            returnToFullScreen(tab);
        return;
    }
    // Never knew where it was: nudge it so it does not sit exactly under the zezazizer.
    if (auto frame = ax_.frame(tab.axWindow)) {
        ax_.setPosition(tab.axWindow, {frame->x + releaseOffset, frame->y + releaseOffset});
    }
}

void ZezazizerWindowController::restoreAll() {
    // The process is ending: nothing may pin the windows back onto the content area after this,
    // however many event-loop turns run before it exits.
    if (snapTimer_)
        snapTimer_->invalidate();
    if (raiseWorkItem)
        raiseWorkItem->cancel();
    for (const auto& tab : tabs) {
        // Applications the user hid stay hidden; only our own hides are undone.
        if (hiddenByZezaziz.erase(tab->pid()) > 0)
            tab->app->unhide();
        restore(*tab);
    }
}

void ZezazizerWindowController::appDidTerminate(const WorkspaceEvent& event) {
    if (!event.app)
        return;
    const Pid pid = event.app->processIdentifier();
    windowCache.erase(pid);
    hiddenByZezaziz.erase(pid);
    removeTabs([pid](const ManagedWindow& tab) { return tab.pid() == pid; });
}

}  // namespace nestora
