// Screens on X11: RandR monitors (primary first) with their visible frames from the work area,
// in AppKit space.
#pragma once

#include "platform/Screens.h"

namespace nestora::x11 {

class Session;

class X11Screens final : public Screens {
  public:
    explicit X11Screens(Session& session) : session_(session) {}
    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;

  private:
    Session& session_;
};

}  // namespace nestora::x11
