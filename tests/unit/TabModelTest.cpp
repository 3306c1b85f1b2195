// The tab list: selection after removals, removing by predicate, and the cached window lists of
// hidden applications.
#include <gtest/gtest.h>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

class TabModel : public ControllerFixture {
  protected:
    // n tabs of n applications; returns the windows in tab order.
    std::vector<AXElement> adoptTabs(int n) {
        std::vector<AXElement> out;
        for (int i = 0; i < n; ++i) {
            SimApp& app = sim.addApp({.name = "App" + std::to_string(i)});
            out.push_back(adoptNew(app, {.title = "W" + std::to_string(i)}));
        }
        return out;
    }
};

TEST_F(TabModel, AdjustSelectionAfterRemovingOneTab) {
    struct Case {
        int countBefore;
        std::optional<int> selected;
        int removed;
        std::optional<int> expected;
    } cases[] = {
        {3, 2, 2, 1},             // the selected last tab: the new last one
        {3, 2, 0, 1},             // a tab before the selection: same tab stays selected
        {3, 1, 1, 1},             // the selected middle tab: the one that slid in
        {3, 0, 2, 0},             // a tab after the selection: unchanged
        {1, 0, 0, std::nullopt},  // the only tab
        {3, std::nullopt, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same controller is reused for every case, so its tabs are cleared and a fresh
        // application supplies the windows.
        controller->tabs.clear();
        SimApp& app = sim.addApp({});
        for (int i = 0; i < c.countBefore; ++i) {
            // These tabs are built directly rather than adopted, so only the selection arithmetic
            // is tested. For example, with 3 tabs, index 2 selected and index 0 removed, the
            // selected tab has slid to index 1.
            controller->tabs.push_back(std::make_shared<ManagedWindow>(
                app.ref(), sim.addWindow(app, {}), "", std::nullopt, false));
        }
        controller->selectedIndex = c.selected;
        // The tab is erased first, and adjustSelection is then told which index went.
        controller->tabs.erase(controller->tabs.begin() + c.removed);
        controller->adjustSelection(c.removed);
        EXPECT_EQ(controller->selectedIndex, c.expected)
            << c.countBefore << " tabs, selected " << c.selected.value_or(-1) << ", removed "
            << c.removed;
    }
}

TEST_F(TabModel, RemoveTabsThatMatchNothingChangesNothing) {
    adoptTabs(3);
    sim.resetCalls();
    const int setTabsBefore = host->setTabsCount();
    // Matching nothing returns false and leaves everything untouched. Selection stays on the last
    // adopted tab, the host gets no new tab list, and no AX or activation calls are made.
    EXPECT_FALSE(controller->removeTabs([](const ManagedWindow&) { return false; }));
    EXPECT_EQ(controller->tabs.size(), 3u);
    EXPECT_EQ(controller->selectedIndex, 2);
    EXPECT_EQ(host->setTabsCount(), setTabsBefore);
    EXPECT_EQ(sim.calls("performAction:AXRaise"), 0);
    EXPECT_EQ(sim.calls("activate"), 0);
    EXPECT_EQ(sim.calls("setAttribute:AXSize") + sim.calls("setAttribute:AXPosition"), 0);
}

TEST_F(TabModel, RemoveTabsKeepsTheSelectedWindowAndBringsItForward) {
    auto windows = adoptTabs(4);
    controller->selectTab(2);
    ManagedWindowRef selected = controller->selectedTab();
    sim.resetCalls();
    // Removing tab 0 moves the selected tab from index 2 to index 1. The test expects the same tab
    // to remain selected and the host to show it at index 1.
    controller->removeTabs([&](const ManagedWindow& t) { return t.axWindow == windows[0]; });
    EXPECT_EQ(controller->selectedIndex, 1);
    EXPECT_EQ(controller->selectedTab(), selected);
    EXPECT_EQ(host->tabs().size(), 3u);
    EXPECT_EQ(host->selectedTab(), 1);
    // Raised and activated again even though the selection did not change.
    EXPECT_EQ(sim.callsOn(windows[2], "performAction:AXRaise"), 1);
    EXPECT_EQ(sim.frontmostPid(), selected->pid());
}

TEST_F(TabModel, QuittingApplicationWithTwoOfFourTabsWhileSelectedSelectsMinOfOldIndexAndOne) {
    SimApp& a = sim.addApp({.name = "A"});
    SimApp& b = sim.addApp({.name = "B"});
    adoptNew(b, {.title = "b0"});
    adoptNew(a, {.title = "a0"});
    adoptNew(b, {.title = "b1"});
    adoptNew(a, {.title = "a1"});
    controller->selectTab(3);  // a1
    // The tabs are b0, a0, b1, a1, with a1 at index 3 selected. Quitting A leaves two tabs, and
    // the selection becomes min(3, 1) = 1.
    sim.quitApp(a);
    // The termination is handled from the main queue, so pending items must run before the tabs
    // are checked.
    sim.queue().runPending();
    ASSERT_EQ(controller->tabs.size(), 2u);
    EXPECT_EQ(controller->tabs[0]->title, "b0");
    EXPECT_EQ(controller->tabs[1]->title, "b1");
    EXPECT_EQ(controller->selectedIndex, 1);
    // The quit application's cached window list is dropped along with its tabs.
    EXPECT_EQ(controller->windowCache.count(a.pid()), 0u);
}

TEST_F(TabModel, RemovingTheOnlyTabShowsTheEmptyState) {
    auto windows = adoptTabs(1);
    EXPECT_FALSE(host->emptyState());
    // Removing every tab leaves no selection and switches the host to its empty state.
    controller->removeTabs([](const ManagedWindow&) { return true; });
    EXPECT_EQ(controller->selectedIndex, std::nullopt);
    EXPECT_EQ(controller->selectedTab(), nullptr);
    EXPECT_TRUE(host->emptyState());
    EXPECT_TRUE(host->tabs().empty());
}

TEST_F(TabModel, HiddenApplicationsAnswerFromTheCacheWithoutTheDead) {
    SimApp& app = sim.addApp({.name = "Mail"});
    AXElement first = sim.addWindow(app, {.title = "Inbox"});
    AXElement second = sim.addWindow(app, {.title = "Draft"});
    // While the application is visible, its listed windows are read and stored in windowCache.
    AXElementList listed = controller->listedWindows(app);
    EXPECT_EQ(listed.size(), 2u);

    app.hide();
    sim.closeWindow(second);
    sim.queue().runPending();
    // Once hidden, the application is answered from the cache with closed windows filtered out.
    // The cache entry itself keeps both windows.
    EXPECT_EQ(controller->listedWindows(app), AXElementList{first});
    EXPECT_EQ(controller->windowCache[app.pid()].size(), 2u) << "the hidden path leaves the cache";

    SimApp& never = sim.addApp({.name = "Never listed", .hidden = true});
    // An application hidden from the start has no cache entry, so it yields no windows.
    EXPECT_TRUE(controller->listedWindows(never).empty());
}

}  // namespace
}  // namespace nestora
