// The window server's list of every window, front to back. Each field of an entry is optional
// because the list is filled from other processes' data and may be incomplete.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AXTypes.h"

namespace nestora {

struct WindowInfo {
    std::optional<std::int64_t> number;    // valid window numbers fit in 32 unsigned bits
    std::optional<std::int64_t> layer;     // 0 for ordinary windows
    std::optional<std::int64_t> ownerPid;  // kept wide: other processes' data is untrusted
    std::optional<Rect> bounds;            // AX space
    bool onScreen = false;
    std::optional<std::string> name;
    std::optional<std::string> ownerName;
};

namespace windowlist {
inline constexpr std::uint32_t onScreenOnly = 1;
inline constexpr std::uint32_t excludeDesktopElements = 16;
}  // namespace windowlist

class WindowServer {
  public:
    virtual ~WindowServer() = default;
    // Absent when the list cannot be had at all.
    virtual std::optional<std::vector<WindowInfo>> windowList(std::uint32_t options) = 0;
    // The same entries in the same order, handed one at a time until visit returns false; false
    // when the list cannot be had. A backend that can walk its list without building it first
    // overrides this, so a search that stops early costs only the entries it looked at.
    virtual bool visitWindows(std::uint32_t options,
                              const std::function<bool(const WindowInfo&)>& visit) {
        auto list = windowList(options);
        if (!list)
            return false;
        for (const WindowInfo& w : *list) {
            if (!visit(w))
                break;
        }
        return true;
    }
};

}  // namespace nestora
