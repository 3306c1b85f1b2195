// What the picker offers, on the simulated desktop: which applications, in which order, which of
// their windows, and when a window only the window server lists counts as one on another desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControllerFixture.h"

namespace nestora {
namespace {

class PickerInventory : public ControllerFixture {
  protected:
    // One line per entry: "Name: title" for a window, "Name: ghost@x title xN [fs]" for a window on
    // another desktop, "Name: hidden" for a hidden application.
    static std::string line(const PickerEntry& e) {
        std::string s = e.app->localizedName().value_or("<none>") + ": ";
        if (e.isWindow())
            return s + e.windowTitle;
        if (e.isGhost()) {
            s += "ghost@" + std::to_string(static_cast<int>(e.ghost->frame.x)) + " " +
                 e.ghost->title.value_or("-") + " x" + std::to_string(e.ghostCount);
            return e.ghost->isFullScreen ? s + " fs" : s;
        }
        return s + "hidden";
    }

    std::vector<std::string> offered() {
        std::vector<std::string> out;
        for (const PickerEntry& e : controller->pickerEntries())
            out.push_back(line(e));
        return out;
    }

    SimApp& app(const std::string& name, ActivationPolicy policy = ActivationPolicy::regular) {
        return sim.addApp({.name = name, .policy = policy});
    }

    // A window on a desktop that is not showing: the window server lists it, accessibility not.
    AXElement elsewhere(SimApp& a, Rect frame, std::string title = "", std::int64_t layer = 0) {
        if (!other_)
            other_ = sim.addDesktop();
        return sim.addWindow(
            a, {.title = std::move(title), .frame = frame, .desktop = other_, .layer = layer});
    }

    std::optional<DesktopId> other_;
};

using Lines = std::vector<std::string>;

TEST_F(PickerInventory, OffersRegularApplicationsByNameNeverThisOne) {
    sim.addWindow(sim.thisApp(), {.title = "Our own"});
    for (const auto& [name, policy] : std::vector<std::pair<std::string, ActivationPolicy>>{
             {"beta", ActivationPolicy::regular},
             {"Agent", ActivationPolicy::accessory},
             {"mail", ActivationPolicy::regular},
             {"Alpha", ActivationPolicy::regular},
             {"Daemon", ActivationPolicy::prohibited},
             {"Mail", ActivationPolicy::regular},
             {"Éclair", ActivationPolicy::regular},
             {"Eclipse", ActivationPolicy::regular},
         }) {
        sim.addWindow(app(name, policy), {.title = name + " 1"});
    }
    sim.addWindow(sim.addApp({}), {.title = "Nameless 1"});

    EXPECT_EQ(offered(),
              (Lines{"<none>: Nameless 1", "Alpha: Alpha 1", "beta: beta 1", "Éclair: Éclair 1",
                     "Eclipse: Eclipse 1", "mail: mail 1", "Mail: Mail 1"}));
}

TEST_F(PickerInventory, WindowEntriesFollowAccessibilityOrderWithTheirTitles) {
    SimApp& editor = app("Editor");
    sim.addWindow(editor, {.title = "Back", .frame = {0, 30, 700, 500}});
    sim.addWindow(editor, {.title = "", .frame = {40, 60, 700, 500}});
    sim.addWindow(editor, {.title = "Front", .frame = {80, 90, 700, 500}});
    sim.addWindow(editor, {.title = "Palette",
                           .frame = {90, 90, 300, 300},
                           .subrole = std::string("AXFloatingWindow")});
    EXPECT_EQ(offered(), (Lines{"Editor: Front", "Editor: ", "Editor: Back"}));
}

TEST_F(PickerInventory, AWindowInATabIsNeitherOfferedNorTakenForAGhost) {
    SimApp& editor = app("Editor");
    AXElement held = adoptNew(editor, {.title = "Held"});
    sim.addWindow(editor, {.title = "Free", .frame = {300, 200, 700, 500}});
    EXPECT_EQ(offered(), (Lines{"Editor: Free"}));

    // Moved to a desktop that is not showing, only the window server lists it; its frame as the
    // tab knows it keeps that copy from coming back as a window on another desktop.
    sim.window(held).desktop = sim.addDesktop();
    EXPECT_EQ(offered(), (Lines{"Editor: Free"}));
}

TEST_F(PickerInventory, WindowsElsewhereAreGroupedWhenAnyHasNoName) {
    const struct {
        const char* what;
        bool namesVisible;  // the window server shows names only with screen-capture access
        std::vector<std::string> titles;  // back to front
        Lines expected;
    } cases[] = {
        {"no names", false, {"Doc 1", "Doc 2"}, {"Writer: Here", "Writer: ghost@300 - x2"}},
        {"all named",
         true,
         {"Doc 1", "Doc 2"},
         {"Writer: Here", "Writer: ghost@300 Doc 2 x1", "Writer: ghost@200 Doc 1 x1"}},
        // The grouped entry carries the window without a name, not the frontmost one.
        {"one nameless", true, {"", "Doc 2"}, {"Writer: Here", "Writer: ghost@200 - x2"}},
    };
    for (const auto& c : cases) {
        sim.setScreenCaptureGranted(c.namesVisible);
        SimApp& writer = app(std::string("Writer"));
        sim.addWindow(writer, {.title = "Here", .frame = {0, 30, 600, 400}});
        double x = 200;
        for (const std::string& t : c.titles) {
            elsewhere(writer, {x, 100, 800, 600}, t);
            x += 100;
        }
        EXPECT_EQ(offered(), c.expected) << c.what;
        sim.quitApp(writer);
        sim.queue().runPending();
    }
}

TEST_F(PickerInventory, AWindowServerCopyWithin4PointsOfAKnownFrameIsKnown) {
    const Rect f{100, 100, 800, 600};
    const struct {
        double d;  // added to each of x, y, width and height
        const char* subrole;
        Lines expected;
    } cases[] = {
        {4.0, "AXStandardWindow", {"Editor: Here"}},
        {-4.0, "AXStandardWindow", {"Editor: Here"}},
        {4.5, "AXStandardWindow", {"Editor: Here", "Editor: ghost@104 - x1"}},
        {-4.5, "AXStandardWindow", {"Editor: Here", "Editor: ghost@95 - x1"}},
        // Every accessibility window counts as known, not only the offered standard ones.
        {0.0, "AXDialog", {}},
    };
    for (const auto& c : cases) {
        SimApp& editor = app("Editor");
        sim.addWindow(editor, {.title = "Here", .frame = f, .subrole = std::string(c.subrole)});
        elsewhere(editor, {f.x + c.d, f.y + c.d, f.width + c.d, f.height + c.d});
        EXPECT_EQ(offered(), c.expected) << c.d << " " << c.subrole;
        sim.quitApp(editor);
        sim.queue().runPending();
    }
}

TEST_F(PickerInventory, SmallPlaceholderAndLayeredWindowsAreNeverGhosts) {
    // The primary screen is 1440 x 900: the placeholder square is (0, 400, 500, 500).
    const struct {
        Rect frame;
        std::int64_t layer;
        bool offered;
        bool fullScreen;
    } cases[] = {
        {{100, 100, 199, 500}, 0, false, false},     {{100, 100, 200, 119.5}, 0, false, false},
        {{100, 100, 200, 120}, 0, true, false},  // the minimum itself counts
        {{100, 100, 800, 600}, 3, false, false},     {{0, 400, 500, 500}, 0, false, false},
        {{0.5, 399.5, 500.5, 501}, 0, false, false},  // within a point of the placeholder
        {{0, 400, 500, 502}, 0, true, false},        {{0, 0, 1440, 900}, 0, true, true},
        {{3, 4, 1436, 896}, 0, true, true},  // within 4 points of the screen
    };
    for (const auto& c : cases) {
        SimApp& viewer = app("Viewer");
        elsewhere(viewer, c.frame, "", c.layer);
        const auto entries = controller->pickerEntries();
        ASSERT_EQ(entries.size(), c.offered ? 1u : 0u) << describe(c.frame) << " " << c.layer;
        if (c.offered) {
            EXPECT_EQ(entries[0].ghost->frame, c.frame);
            EXPECT_EQ(entries[0].ghost->isFullScreen, c.fullScreen) << describe(c.frame);
        }
        sim.quitApp(viewer);
        sim.queue().runPending();
    }
}

TEST_F(PickerInventory, WithoutScreensThePlaceholderIsAWindowLikeAnyOther) {
    SimApp& viewer = app("Viewer");
    elsewhere(viewer, {0, 400, 500, 500});
    elsewhere(viewer, {0, 0, 1440, 900});
    sim.setScreens({});
    EXPECT_EQ(offered(), (Lines{"Viewer: ghost@0 - x2"}));
    const auto entries = controller->pickerEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].ghost->isFullScreen);
}

TEST_F(PickerInventory, AWindowOnScreenIsNeverAGhost) {
    // Accessibility cannot read this application's windows, yet its window here is on screen.
    SimApp& stubborn = app("Stubborn");
    stubborn.readErrors["AXWindows"] = axerr::cannotComplete;
    sim.addWindow(stubborn, {.title = "Here", .frame = {100, 100, 800, 600}});
    elsewhere(stubborn, {150, 150, 800, 600});
    EXPECT_EQ(offered(), (Lines{"Stubborn: ghost@150 - x1"}));
}

TEST_F(PickerInventory, HiddenApplications) {
    // Nothing listed, nothing cached: one entry that reveals it.
    SimApp& empty = app("Empty");
    empty.hide();
    EXPECT_EQ(offered(), (Lines{"Empty: hidden"}));
    sim.quitApp(empty);
    sim.queue().runPending();

    // Listed while visible, hidden afterwards: its windows come from the cache, minus the closed.
    SimApp& notes = app("Notes");
    AXElement one = sim.addWindow(notes, {.title = "One", .frame = {0, 30, 600, 400}});
    AXElement two = sim.addWindow(notes, {.title = "Two", .frame = {50, 60, 600, 400}});
    EXPECT_EQ(offered(), (Lines{"Notes: Two", "Notes: One"}));
    notes.hide();
    EXPECT_EQ(offered(), (Lines{"Notes: Two", "Notes: One"}));
    sim.closeWindow(two);
    sim.queue().runPending();
    EXPECT_EQ(offered(), (Lines{"Notes: One"}));
    sim.closeWindow(one);
    sim.queue().runPending();
    EXPECT_EQ(offered(), (Lines{"Notes: hidden"}));
}

TEST_F(PickerInventory, AnApplicationHiddenWithAllItsWindowsInTabsOffersNothing) {
    SimApp& notes = app("Notes");
    adoptNew(notes, {.title = "Only"});
    SimApp& mail = app("Mail");
    adoptNew(mail, {.title = "Inbox"});
    ASSERT_TRUE(notes.isHidden());  // the zezazizer hid it behind the selected tab
    EXPECT_EQ(offered(), Lines{});
}

TEST_F(PickerInventory, WithoutTheWindowListWindowsAreStillOffered) {
    SimApp& editor = app("Editor");
    sim.addWindow(editor, {.title = "Here"});
    elsewhere(editor, {300, 300, 800, 600});
    sim.setWindowListAvailable(false);
    EXPECT_EQ(offered(), (Lines{"Editor: Here"}));
}

TEST_F(PickerInventory, ReadsTheWindowListOnceAndEachFrameOnce) {
    std::vector<AXElement> windows;
    for (const char* name : {"A", "B", "C"}) {
        SimApp& a = app(name);
        windows.push_back(sim.addWindow(a, {.title = "w", .frame = {10, 40, 500, 400}}));
        windows.push_back(sim.addWindow(a, {.title = "v", .frame = {60, 90, 500, 400}}));
    }
    sim.resetCalls();
    EXPECT_EQ(controller->pickerEntries().size(), 6u);
    EXPECT_EQ(sim.calls("windowList"), 1);
    for (const AXElement& w : windows) {
        EXPECT_EQ(sim.callsOn(w, "copyAttribute:AXPosition"), 1);
        EXPECT_EQ(sim.callsOn(w, "copyAttribute:AXTitle"), 1);
    }
}

}  // namespace
}  // namespace nestora
