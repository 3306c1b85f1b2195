// One zezazized window. Shared by the tab list and by work in flight (a pending pin), so it is a
// reference type; identity, not equality, tells two tabs apart.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/AXTypes.h"
#include "platform/Workspace.h"

namespace nestora {

struct ManagedWindow {
    ManagedWindow(AppRef app, AXElement axWindow, std::string title,
                  std::optional<Rect> originalFrame, bool wasFullScreen)
        : app(std::move(app)),
          axWindow(axWindow),
          title(std::move(title)),
          originalFrame(originalFrame),
          wasFullScreen(wasFullScreen) {}

    const AppRef app;
    const AXElement axWindow;
    std::string title;                        // "" when unreadable; refreshed by the snap tick
    const std::optional<Rect> originalFrame;  // AX space; absent when the read failed
    const bool wasFullScreen;                 // taken out of full screen to be adopted
    std::optional<Size> minimumSize;          // learned by pinning

    Pid pid() const { return app->processIdentifier(); }
};

using ManagedWindowRef = std::shared_ptr<ManagedWindow>;

}  // namespace nestora
