// Still images of other applications' windows. Called from the one background job of a picker
// opening, so implementations must be safe to call off the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/AXTypes.h"
#include "platform/Image.h"

namespace nestora {

struct ShareableWindow {
    std::uint32_t number = 0;
    Rect frame;  // AX space
    std::optional<Pid> ownerPid;
};

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    virtual std::optional<std::vector<ShareableWindow>> shareableWindows() = 0;
    virtual std::optional<Image> capture(std::uint32_t windowNumber, int pixelWidth,
                                         int pixelHeight) = 0;
};

}  // namespace nestora
