// The window server's list on X11: the window manager's stacking order, front to back, with
// layers, on-screen flags and outer frames from the session's cache.
#pragma once

#include "platform/WindowServer.h"

namespace nestora::x11 {

class Session;

class X11WindowServer final : public WindowServer {
  public:
    explicit X11WindowServer(Session& session) : session_(session) {}
    std::optional<std::vector<WindowInfo>> windowList(std::uint32_t options) override;
    bool visitWindows(std::uint32_t options,
                      const std::function<bool(const WindowInfo&)>& visit) override;

  private:
    Session& session_;
};

}  // namespace nestora::x11
