// Synthetic pointer events through XTEST, at points in AX space.
#pragma once

#include "platform/SyntheticInput.h"

namespace nestora::x11 {

class Session;

class X11SyntheticInput final : public SyntheticInput {
  public:
    explicit X11SyntheticInput(Session& session) : session_(session) {}
    bool post(MouseEventKind kind, Point point) override;

  private:
    Session& session_;
};

}  // namespace nestora::x11
