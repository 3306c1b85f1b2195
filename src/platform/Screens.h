// The displays, in AppKit space (origin bottom-left of the primary screen, y up). The first entry
// is the primary screen; an empty list means no conversion between spaces is possible.
#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace nestora {

struct Screen {
    Rect frame;
    Rect visibleFrame;  // without menu bar, docks and panels
    friend bool operator==(const Screen&, const Screen&) = default;
};

class Screens {
  public:
    virtual ~Screens() = default;
    virtual std::vector<Screen> screens() = 0;
    // The screen holding the key window (or the primary when there is none); absent with no screen.
    virtual std::optional<Screen> mainScreen() = 0;
};

}  // namespace nestora
