// X11 has no permission gate for reading other windows: both are always granted.
#pragma once

#include "platform/Permissions.h"

namespace nestora::x11 {

class X11Permissions final : public Permissions {
  public:
    bool screenCapturePreflight() override { return true; }
    bool screenCaptureRequest() override { return true; }
};

}  // namespace nestora::x11
