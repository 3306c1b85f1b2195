// The X11 backend's composition entry: one connection and every platform interface on it. The
// host wires fileDescriptor() to its event loop and calls processPendingEvents() when it is
// readable and before the loop blocks. This header names no xcb type, so Qt code may include it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Accessibility.h"
#include "platform/MainQueue.h"
#include "platform/Permissions.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/SyntheticInput.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Decode.h"

namespace nestora::x11 {

class X11Desktop {
  public:
    // Absent, with the reason in error, when the display cannot be reached. A null display
    // means $DISPLAY. Workspace notifications are delivered through queue.
    static std::unique_ptr<X11Desktop> connect(const char* display, MainQueue& queue,
                                               std::string* error);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    Accessibility& accessibility();
    WindowServer& windowServer();
    Workspace& workspace();
    Screens& screens();
    Permissions& permissions();
    ScreenCapture& screenCapture();
    SyntheticInput& syntheticInput();

    // Readable when there is anything to process (X events or a watched process ending).
    int fileDescriptor() const;
    // Drains everything queued. False once the connection is broken (the only fatal failure).
    bool processPendingEvents();
    // Sends the requests made so far (geometry writes to one window are merged until then).
    void flush();
    // One round trip: afterwards everything the server had done before is in the cache.
    void sync();
    // Processes events until pred holds or the deadline passes; true when pred held.
    bool waitUntil(const std::function<bool()>& pred, double seconds);
    // X errors other than the expected ones on other clients' windows (tests make them fatal).
    void setUnexpectedErrorHandler(std::function<void(const std::string&)> handler);
    // Requests that had to wait for the server's answer so far (the cache's cost).
    std::uint64_t roundTrips() const;

    // Our own window, once the window manager manages it: its outer frame in AX space.
    std::optional<Rect> frameOfWindow(std::uint32_t window) const;
    // "Order window directly below above": the window manager ignores a restack's sibling, so
    // this raises window, then raises above.
    void orderBelow(std::uint32_t window, std::uint32_t above);
    // The window manager's decorations around a managed window (_NET_FRAME_EXTENTS, in pixels),
    // as the cache holds them; absent when unknown.
    std::optional<FrameExtents> frameExtentsOfWindow(std::uint32_t window) const;
    // Our own window's decorations (_MOTIF_WM_HINTS): only the border, or back to what the window
    // asked for before. The window manager takes an undecorated window exactly the size of its
    // monitor for an old-style full-screen one and stacks it above every other window, docks
    // included, whenever it is focused; a border keeps it among the normal windows. Waits, under
    // a short deadline, until the cache holds the extents the window manager gave the new
    // decorations; false when they did not arrive in time.
    bool setBorderOnly(std::uint32_t window, bool borderOnly);

  private:
    X11Desktop() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nestora::x11
