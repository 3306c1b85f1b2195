// Synthetic mouse events at a point in window-server (AX) space, for unattended runs.
#pragma once

#include "platform/Geometry.h"

namespace nestora {

enum class MouseEventKind { leftDown, leftUp, leftDragged };

class SyntheticInput {
  public:
    virtual ~SyntheticInput() = default;
    virtual bool post(MouseEventKind kind, Point point) = 0;
};

}  // namespace nestora
