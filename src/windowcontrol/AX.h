// The window operations every other part uses on other applications' windows. Each failure turns
// into a plain value (empty list, absent, false, empty text) and, where noted, one system-log
// line. Nothing is cached and nothing is retried: tolerances and timing belong to the callers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Accessibility.h"
#include "platform/SystemLog.h"

namespace nestora {

class AX {
  public:
    AX(Accessibility& accessibility, SystemLog& systemLog) : ax_(accessibility), log_(systemLog) {}

    Accessibility& platform() { return ax_; }

    AXElementList windows(Pid pid);          // logs "AX windows(pid:%d) failed err=%d"
    AXElementList standardWindows(Pid pid);  // standard subrole, or minimized
    std::optional<Rect> frame(const AXElement& window) { return ax_.copyFrame(window); }
    bool setFrame(const AXElement& window, const Rect& target);      // size, position, size; logged
    bool setFrameFast(const AXElement& window, const Rect& target);  // size, position; silent
    bool setPosition(const AXElement& window, Point origin);         // logged
    std::string title(const AXElement& window);
    std::optional<std::string> subrole(const AXElement& window);
    bool boolAttribute(std::string_view attribute, const AXElement& element);
    bool isFullScreen(const AXElement& window) { return boolAttribute(axname::fullScreen, window); }
    bool isMinimized(const AXElement& window) { return boolAttribute(axname::minimized, window); }
    bool setFullScreen(const AXElement& window, bool on);  // logged
    AXSettableResult isSettable(std::string_view attribute, const AXElement& element);
    bool raise(const AXElement& window);  // logged
    bool isAlive(const AXElement& element);
    bool sameElement(const AXElement& a, const AXElement& b) { return ax_.sameElement(a, b); }
    AXElementList children(const AXElement& element);
    AXElementList menuBarItems(Pid pid);
    std::string describeAttribute(std::string_view attribute, const AXElement& element);
    std::string describeSettable(std::string_view attribute, const AXElement& element);

    // Default textual rendering of a value (diagnostics).
    static std::string describeValue(const AXValue& value);

  private:
    Accessibility& ax_;
    SystemLog& log_;
};

}  // namespace nestora
