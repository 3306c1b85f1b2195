// Tile texts by kind of entry, and the grid's height rule.
#include "picker/PickerTexts.h"

#include <algorithm>

namespace nestora {

namespace pickerlayout {

// Ceiling division over the four columns, so 5 entries give (5 + 3) / 4 = 2 rows and 0 entries
// give 0, which is raised to 1. The cap of one million keeps the cast to int in range.
int rows(std::size_t entryCount) {
    const std::size_t r = (entryCount + columns - 1) / columns;
    return r < 1 ? 1 : static_cast<int>(std::min<std::size_t>(r, 1'000'000));
}

int scrollHeight(std::size_t entryCount) {
    const int r = rows(entryCount);
    // Three rows already fill the cap exactly: 3 × 152 + 2 × 12 = 480. So from three rows on, the
    // result is the cap without any multiplying.
    if (r >= 3)
        return maxScrollHeight;  // also keeps huge counts from overflowing
    // One row gives 152 and two rows give 2 × 152 + 12 = 316, both below the cap.
    return std::min(r * tileHeight + (r - 1) * gridSpacing, maxScrollHeight);
}

}  // namespace pickerlayout

// A missing application and an application whose localizedName answers nothing both fall back to
// "App". A present but empty name is returned as it is.
std::string tileName(const PickerEntry& entry) {
    if (entry.app) {
        if (auto name = entry.app->localizedName())
            return *name;
    }
    return "App";
}

std::string tileDetailText(const PickerEntry& entry) {
    if (entry.isWindow())
        return entry.windowTitle.empty() ? "Untitled window" : entry.windowTitle;
    // A ghost's own title wins, then a count when the tile stands for two or more windows, then
    // the full-screen flag.
    if (entry.isGhost()) {
        const GhostWindow& ghost = *entry.ghost;
        if (ghost.title)
            return *ghost.title;
        if (entry.ghostCount >= 2)
            return std::to_string(entry.ghostCount) + " on other desktops";
        return ghost.isFullScreen ? "In full screen" : "On another desktop";
    }
    return "Show windows\u2026";
}

std::string tileToolTip(const PickerEntry& entry) {
    const std::string name = tileName(entry);
    // The raw title is used here, without the "Untitled window" fallback that the detail line
    // applies.
    if (entry.isWindow())
        return name + " \u2014 " + entry.windowTitle;
    if (entry.isGhost()) {
        if (entry.ghostCount >= 2) {
            return name + " has " + std::to_string(entry.ghostCount) +
                   " windows on other desktops \u2014 pick this and Nestora fetches one";
        }
        return name + " \u2014 on another desktop. Pick it and Nestora goes and collects it.";
    }
    return name + " is hidden \u2014 pick this to show its windows";
}

}  // namespace nestora
