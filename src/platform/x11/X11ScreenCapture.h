// Screen capture on X11 through Composite. It runs on the picker's background thread, so it has
// its own connection (opened on first use, guarded by a lock) and never touches the session's
// cache, which belongs to the main thread.
#pragma once

#include <xcb/xcb.h>

#include <mutex>
#include <string>

#include "platform/ScreenCapture.h"

namespace nestora::x11 {

class X11ScreenCapture final : public ScreenCapture {
  public:
    explicit X11ScreenCapture(std::string display) : display_(std::move(display)) {}
    ~X11ScreenCapture() override;

    std::optional<std::vector<ShareableWindow>> shareableWindows() override;
    std::optional<Image> capture(std::uint32_t windowNumber, int pixelWidth,
                                 int pixelHeight) override;

  private:
    bool ensureConnected();
    void drainErrors();
    xcb_window_t rootChildOf(xcb_window_t window);

    std::mutex mutex_;
    std::string display_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t stackingAtom_ = 0, extentsAtom_ = 0;
    double originX_ = 0, originY_ = 0;  // the primary monitor's top-left: AX space's origin
    bool composite_ = false;
    bool haveRes_ = false;
};

}  // namespace nestora::x11
