// The two shared geometric helpers: the flip between AppKit and AX space, and the tolerant
// comparison of rectangles.
#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"

namespace nestora {

// (x, maxY(primary frame) - maxY(r), width, height); absent when there is no screen. The same
// formula converts both ways.
std::optional<Rect> flipRect(const Rect& r, const std::vector<Screen>& screens);
inline std::optional<Rect> flipRect(const Rect& r, Screens& screens) {
    return flipRect(r, screens.screens());
}

// Each of x, y, width and height differs by at most tolerance (inclusive).
bool framesClose(const Rect& a, const Rect& b, double tolerance);

}  // namespace nestora
