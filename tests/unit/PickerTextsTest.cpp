// What a tile says for each kind of entry, and how tall the picker's grid is.
#include <gtest/gtest.h>

#include "picker/PickerTexts.h"
#include "platform/sim/SimDesktop.h"

namespace nestora {
namespace {

// Checks the name, detail and tool tip of a tile for each kind of entry: a live window, a window
// on another desktop, several such windows, and a hidden app.
TEST(PickerTexts, TileTextsByKindOfEntry) {
    SimDesktop sim;
    SimApp& writerApp = sim.addApp({.name = "Writer"});
    AppRef writer = writerApp.ref();
    // An app added with no name, whose tiles fall back to the word App.
    AppRef nameless = sim.addApp({}).ref();
    const AXElement w = sim.addWindow(writerApp, {});
    // Only the title and the full-screen flag of a ghost change the texts, so every other field is
    // fixed.
    auto ghost = [](std::optional<std::string> title, bool fullScreen) {
        return GhostWindow{7, {0, 0, 800, 600}, std::move(title), fullScreen};
    };
    // Entries are written as app, live window, ghost, count and title; whether a live window or a
    // ghost is present and what the count is decide the wording. A title with markup and a format
    // specifier comes out exactly as written.
    const struct {
        PickerEntry entry;
        std::string name;
        std::string detail;
        std::string toolTip;
    } cases[] = {
        {{writer, w, std::nullopt, 1, "Draft <b>&amp; %s"},
         "Writer",
         "Draft <b>&amp; %s",
         "Writer \u2014 Draft <b>&amp; %s"},
        // An untitled window: a word for the tile, nothing after the dash in the tool tip.
        {{writer, w, std::nullopt, 1, ""}, "Writer", "Untitled window", "Writer \u2014 "},
        {{nameless, w, std::nullopt, 1, "Notes"}, "App", "Notes", "App \u2014 Notes"},
        {{writer, std::nullopt, ghost("Report", false), 1, ""},
         "Writer",
         "Report",
         "Writer \u2014 on another desktop. Pick it and Nestora goes and collects it."},
        {{writer, std::nullopt, ghost(std::nullopt, true), 1, ""},
         "Writer",
         "In full screen",
         "Writer \u2014 on another desktop. Pick it and Nestora goes and collects it."},
        {{writer, std::nullopt, ghost(std::nullopt, false), 1, ""},
         "Writer",
         "On another desktop",
         "Writer \u2014 on another desktop. Pick it and Nestora goes and collects it."},
        {{writer, std::nullopt, ghost(std::nullopt, true), 3, ""},
         "Writer",
         "3 on other desktops",
         "Writer has 3 windows on other desktops \u2014 pick this and Nestora fetches one"},
        // A named ghost shows its name even when it stands for more than one window.
        {{writer, std::nullopt, ghost("Report", false), 2, ""},
         "Writer",
         "Report",
         "Writer has 2 windows on other desktops \u2014 pick this and Nestora fetches one"},
        {{nameless, std::nullopt, std::nullopt, 1, ""},
         "App",
         "Show windows\u2026",
         "App is hidden \u2014 pick this to show its windows"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tileName(c.entry), c.name);
        // The tool tip is streamed along so a failing row can be told apart from the others.
        EXPECT_EQ(tileDetailText(c.entry), c.detail) << c.toolTip;
        EXPECT_EQ(tileToolTip(c.entry), c.toolTip);
    }
}

// rows is the entry count divided by four and rounded up, with at least one row; the height is 152
// for one row and rises by 164 per row, capped at three rows (480), so 13 entries still give 480
// and the rest scroll.
TEST(PickerTexts, ScrollHeightShowsUpToThreeRows) {
    const struct {
        std::size_t entries;
        int rows;
        int height;
    } cases[] = {
        {0, 1, 152}, {1, 1, 152},  {4, 1, 152},  {5, 2, 316},     {8, 2, 316},
        {9, 3, 480}, {12, 3, 480}, {13, 4, 480}, {400, 100, 480},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pickerlayout::rows(c.entries), c.rows) << c.entries;
        EXPECT_EQ(pickerlayout::scrollHeight(c.entries), c.height) << c.entries;
    }
}

}  // namespace
}  // namespace nestora
