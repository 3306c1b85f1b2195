// The value types of the accessibility seam: element handles, attribute values and the numeric
// error codes (kept numeric because log lines print them).
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"

namespace nestora {

using Pid = pid_t;

// AXError values; 0 is success.
using AXError = std::int32_t;
namespace axerr {
inline constexpr AXError success = 0;
inline constexpr AXError failure = -25200;
inline constexpr AXError illegalArgument = -25201;
inline constexpr AXError invalidUIElement = -25202;
inline constexpr AXError cannotComplete = -25204;
inline constexpr AXError attributeUnsupported = -25205;
inline constexpr AXError actionUnsupported = -25206;
inline constexpr AXError apiDisabled = -25211;
inline constexpr AXError noValue = -25212;
}  // namespace axerr

// A handle of another application's window, of an application, or of some other UI object (a
// menu, a menu item). Copies are cheap; two handles of the same object compare equal.
struct AXElement {
    enum class Kind : std::uint8_t { application, window, other };
    Kind kind = Kind::other;
    Pid pid = 0;           // owning process
    std::uint64_t id = 0;  // backend's identity of the object (an X window id, a sim id)
    friend bool operator==(const AXElement&, const AXElement&) = default;
};

using AXElementList = std::vector<AXElement>;

// An attribute value. monostate is "no value" (a successful read that returned nothing).
using AXValue =
    std::variant<std::monostate, bool, double, std::string, Point, Size, AXElement, AXElementList>;

struct AXReadResult {
    AXError error = axerr::success;
    AXValue value;
};

struct AXSettableResult {
    AXError error = axerr::success;
    bool settable = false;
};

// Exact attribute, action and subrole names.
namespace axname {
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* title = "AXTitle";
inline constexpr const char* subrole = "AXSubrole";
inline constexpr const char* minimized = "AXMinimized";
inline constexpr const char* fullScreen = "AXFullScreen";
inline constexpr const char* children = "AXChildren";
inline constexpr const char* menuBar = "AXMenuBar";
inline constexpr const char* role = "AXRole";
inline constexpr const char* raiseAction = "AXRaise";
inline constexpr const char* pressAction = "AXPress";
inline constexpr const char* standardWindow = "AXStandardWindow";
}  // namespace axname

}  // namespace nestora
