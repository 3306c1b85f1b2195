// The order of application names in the picker: case-insensitive and accent-aware, the way people
// expect a list of names to read, without a collation library.
#pragma once

#include <string_view>

namespace nestora {

// Negative when a sorts before b, 0 when they count as equal, positive otherwise.
//
// Two levels, like a collation: first the letters without case and accents (so "Éclair" sorts
// between "Eclair" and "Eclipse", not after "Zoom"), then, only between names that tie there, the
// case-folded characters with their accents. Case alone never separates two names, so names that
// differ only in case compare equal and a stable sort keeps the platform's order for them.
// Within the first level, spaces, punctuation and symbols come before digits, digits before
// Latin letters, and Latin letters before other scripts, which follow in code-point order.
// Ligatures and sharp s count as their letters ("æ" as "ae", "ß" as "ss"). Invalid UTF-8 reads as
// U+FFFD, so any byte string has a place in the order.
int compareNames(std::string_view a, std::string_view b);

}  // namespace nestora
