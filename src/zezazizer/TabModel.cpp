// The tab list and its selection rules, and the cached window lists of applications.
#include "zezazizer/ZezazizerWindowController.h"

#include <algorithm>

namespace nestora {

ManagedWindowRef ZezazizerWindowController::selectedTab() const {
    if (!selectedIndex || *selectedIndex < 0 || *selectedIndex >= static_cast<int>(tabs.size())) {
        return nullptr;
    }
    return tabs[static_cast<size_t>(*selectedIndex)];
}

void ZezazizerWindowController::adjustSelection(int removedIndex) {
    const int n = static_cast<int>(tabs.size());
    if (n == 0) {
        selectedIndex.reset();
        return;
    }
    if (!selectedIndex)
        return;
    const int s = *selectedIndex;
    if (s == removedIndex) {
        // The tab that slid into the removed place, or the new last tab.
        selectedIndex = std::min(n - 1, removedIndex);
    } else if (removedIndex < s) {
        selectedIndex = s - 1;
    }
}

bool ZezazizerWindowController::removeTabs(
    const std::function<bool(const ManagedWindow&)>& predicate) {
    ManagedWindowRef remembered = selectedTab();
    std::vector<ManagedWindowRef> kept;
    kept.reserve(tabs.size());
    for (const auto& tab : tabs) {
        if (!predicate(*tab))
            kept.push_back(tab);
    }
    if (kept.size() == tabs.size())
        return false;

    tabs = std::move(kept);
    // An application whose last tab went while the zezazizer had it hidden would otherwise stay
    // hidden for good: nothing but a tab ever unhides what the zezazizer hid.
    for (auto it = hiddenByZezaziz.begin(); it != hiddenByZezaziz.end();) {
        const Pid pid = *it;
        if (std::none_of(tabs.begin(), tabs.end(),
                         [pid](const ManagedWindowRef& t) { return t->pid() == pid; })) {
            if (AppRef app = platform_.workspace.application(pid))
                app->unhide();
            it = hiddenByZezaziz.erase(it);
        } else {
            ++it;
        }
    }
    const int n = static_cast<int>(tabs.size());
    if (n == 0) {
        selectedIndex.reset();
    } else if (auto it = std::find(tabs.begin(), tabs.end(), remembered);
               remembered && it != tabs.end()) {
        selectedIndex = static_cast<int>(it - tabs.begin());
    } else {
        selectedIndex = std::min(selectedIndex.value_or(0), n - 1);
    }

    refreshTabBar();
    applyHiding();
    if (!selectedIndex)
        return true;
    pinAll("layout");
    // Even when the selected tab did not change, bring it forward again.
    if (ManagedWindowRef selected = selectedTab()) {
        ax_.raise(selected->axWindow);
        selected->app->activate();
    }
    return true;
}

AXElementList ZezazizerWindowController::listedWindows(const RunningApplication& app) {
    const Pid pid = app.processIdentifier();
    if (!app.isHidden()) {
        AXElementList windows = ax_.standardWindows(pid);
        windowCache[pid] = windows;
        return windows;
    }
    // A hidden application reports no windows: answer from what it last showed, minus the dead.
    AXElementList alive;
    if (auto it = windowCache.find(pid); it != windowCache.end()) {
        for (const AXElement& w : it->second) {
            if (ax_.isAlive(w))
                alive.push_back(w);
        }
    }
    return alive;
}

void ZezazizerWindowController::refreshTabBar() {
    std::vector<TabPresentation> presented;
    presented.reserve(tabs.size());
    for (const auto& tab : tabs)
        presented.push_back({tab->title, tab->app->icon(), tab->app->localizedName()});
    window_->setTabs(presented, selectedIndex);
    window_->setEmptyState(tabs.empty());
}

}  // namespace nestora
