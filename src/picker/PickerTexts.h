// The picker's words and numbers, kept apart from the widgets so that the rules behind them (which
// text a tile shows for which kind of entry, how tall the grid is) hold without a toolkit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "picker/PickerEntry.h"

namespace nestora {

namespace pickertext {
inline constexpr std::string_view headingWithEntries = "Choose a window to zezaziz";
inline constexpr std::string_view headingWithoutEntries = "No windows available";
inline constexpr std::string_view explanationWithEntries =
    "The window keeps running in its own app. Nestora just pins it inside the zezazizer.";
inline constexpr std::string_view explanationWithoutEntries =
    "Open a window in another app first \u2014 Nestora adopts windows that already exist.";
inline constexpr std::string_view previewsOn = "Showing live window previews.";
inline constexpr std::string_view previewsOff =
    "Showing app icons. Live previews need Screen Recording access, which lets Nestora read "
    "what's inside every window \u2014 your call, and never required.";
inline constexpr std::string_view enablePreviews = "Enable Previews\u2026";
inline constexpr std::string_view cancel = "Cancel";
}  // namespace pickertext

// Sizes in points (logical pixels on this platform).
namespace pickerlayout {
inline constexpr int columns = 4;
inline constexpr int tileWidth = 168;
inline constexpr int tileHeight = 152;
inline constexpr int gridSpacing = 12;
inline constexpr int maxScrollHeight = 480;  // three rows; more rows scroll
inline constexpr int sheetWidth = 748;
inline constexpr int margin = 20;
inline constexpr int columnWidth = sheetWidth - 2 * margin;  // four tiles and three gaps
inline constexpr int tileInset = 8;
inline constexpr int tileStackSpacing = 4;
inline constexpr int previewBoxWidth = 144;
inline constexpr int previewBoxHeight = 86;
inline constexpr int iconSize = 52;
inline constexpr int thumbnailInset = 3;
inline constexpr int noticeWidth = 518;
static_assert(columns * tileWidth + (columns - 1) * gridSpacing == columnWidth);

// Rows of the grid for a number of entries: at least one, so an empty picker keeps its shape.
int rows(std::size_t entryCount);
// The scroll area's height: the rows and their gaps, at most three rows' worth.
int scrollHeight(std::size_t entryCount);
}  // namespace pickerlayout

// The application's name as tiles show it; "App" when it has none.
std::string tileName(const PickerEntry& entry);
// The line under the name: the window's title, or what the entry stands for.
std::string tileDetailText(const PickerEntry& entry);
std::string tileToolTip(const PickerEntry& entry);

}  // namespace nestora
