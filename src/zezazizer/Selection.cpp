// Tab selection, hiding the other tabs' applications where that cannot take away a window the
// zezazizer does not hold, and keeping the zezazizer directly below the selected window.
#include <algorithm>

#include "picker/GhostWindows.h"
#include "windowcontrol/WindowLookup.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// An index outside the tab list does nothing. The order matters: applyHiding unhides the selected
// application before pinAll places its window and bringSelectedForward raises and activates it, so
// the raise never targets a hidden application.
void ZezazizerWindowController::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    selectedIndex = index;
    refreshTabBar();
    applyHiding();
    pinAll("layout");
    bringSelectedForward();
}

void ZezazizerWindowController::bringSelectedForward() {
    if (auto selected = selectedTab()) {
        ax_.raise(selected->axWindow);
        selected->app->activate();
    }
}

// Hides the application of each unselected tab, unless the user already hid it or canHide says its
// windows would be lost. Pids hidden here go into hiddenByZezaziz, so only these hides are undone
// later. The loop runs over a copy of the tab list.
void ZezazizerWindowController::applyHiding() {
    ManagedWindowRef selected = selectedTab();
    const std::optional<Pid> selectedPid =
        selected ? std::optional<Pid>(selected->pid()) : std::nullopt;
    auto current = tabs;
    for (const auto& tab : current) {
        // The selected application is never hidden: its other windows stay behind the selection.
        if (selectedPid && tab->pid() == *selectedPid)
            continue;
        if (tab->app->isHidden())
            continue;
        if (canHide(tab->app)) {
            hiddenByZezaziz.insert(tab->pid());
            tab->app->hide();
        }
    }
    // The selected application may have been hidden before, by the user or by an earlier pass. It
    // is shown again, and its pid is dropped from the set.
    if (selected && selected->app->isHidden()) {
        selected->app->unhide();
        hiddenByZezaziz.erase(selected->pid());
    }
}

// Hiding is refused if any window that listedWindows reports is not held by a tab. It is also
// refused if the window server lists a window for this pid that matches none of the known frames.
// Those frames come from accessibility's window list and from the tabs' own windows.
bool ZezazizerWindowController::canHide(const AppRef& app) {
    const Pid pid = app->processIdentifier();
    for (const AXElement& w : listedWindows(*app)) {
        bool held = std::any_of(tabs.begin(), tabs.end(), [&](const ManagedWindowRef& tab) {
            return ax_.sameElement(tab->axWindow, w);
        });
        if (!held)
            return false;
    }
    std::vector<Rect> known;
    for (const AXElement& w : ax_.windows(pid)) {
        if (auto f = ax_.frame(w))
            known.push_back(*f);
    }
    for (const auto& tab : tabs) {
        if (tab->pid() != pid)
            continue;
        if (auto f = ax_.frame(tab->axWindow))
            known.push_back(*f);
    }
    // A window the window server lists but accessibility does not offer would vanish with the
    // hide and not come back through any tab.
    return ghostWindows(platform_.windowServer, platform_.screens.screens(), pid, known).empty();
}

// Does nothing when there is no selection, when the selected application is hidden, or when a
// sheet is on the zezazizer. The selected window's window-server number is looked up by pid and
// frame, with the zezazizer's own number passed along.
void ZezazizerWindowController::orderBelowSelected(bool raise) {
    ManagedWindowRef selected = selectedTab();
    if (!selected || selected->app->isHidden() || window_->hasAttachedSheet())
        return;
    auto frame = ax_.frame(selected->axWindow);
    if (!frame)
        return;
    if (raise)
        ax_.raise(selected->axWindow);
    auto lookup =
        findWindowNumber(platform_.windowServer, selected->pid(), *frame, window_->windowNumber());
    if (!lookup)
        return;
    window_->orderBelow(lookup->windowNumber);
    if (log_.isOn()) {
        log_("ORDER zezazizer below %@ window %u (raised=%d wasInFront=%d)",
             appName(*selected->app), lookup->windowNumber, raise, lookup->zezazizerInFront);
    }
}

// Reads the same lookup as orderBelowSelected. It reorders, with a raise, only when the zezazizer
// is reported in front of the selected window.
void ZezazizerWindowController::orderBelowIfNeeded() {
    ManagedWindowRef selected = selectedTab();
    if (!selected || selected->app->isHidden())
        return;
    auto frame = ax_.frame(selected->axWindow);
    if (!frame)
        return;
    auto lookup =
        findWindowNumber(platform_.windowServer, selected->pid(), *frame, window_->windowNumber());
    if (lookup && lookup->zezazizerInFront)
        orderBelowSelected(true);
}

// Only activation of the selected tab's application matters. The reorder runs on a later queue
// turn and does not raise.
void ZezazizerWindowController::appDidActivate(const WorkspaceEvent& event) {
    if (!event.app)
        return;
    ManagedWindowRef selected = selectedTab();
    if (!selected || selected->pid() != event.app->processIdentifier())
        return;
    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    platform_.queue.async([weak] {
        if (auto self = weak.lock())
            self->orderBelowSelected(false);
    });
}

// Deferred to a later queue turn. Here the selected window is raised before the zezazizer orders
// below it.
void ZezazizerWindowController::windowDidBecomeKey() {
    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    platform_.queue.async([weak] {
        if (auto self = weak.lock())
            self->orderBelowSelected(true);
    });
}

}  // namespace nestora
