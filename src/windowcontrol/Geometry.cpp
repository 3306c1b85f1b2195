// Coordinate flip and tolerant rectangle comparison.
#include "windowcontrol/Geometry.h"

#include <cmath>

namespace nestora {

std::optional<Rect> flipRect(const Rect& r, const std::vector<Screen>& screens) {
    if (screens.empty())
        return std::nullopt;
    const Rect& primary = screens.front().frame;
    // For example, with a primary frame 1000 tall at y 0, r with y 100 and height 200 has maxY 300
    // and flips to y 700. Flipping again gives 1000 − 900 = 100.
    return Rect{r.x, primary.maxY() - r.maxY(), r.width, r.height};
}

bool framesClose(const Rect& a, const Rect& b, double tolerance) {
    // A tolerance of 0 means exact equality on all four values.
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

}  // namespace nestora
