// The accessibility primitives every window operation is built from. Backends turn their own
// failures into AXError values; nothing here throws.
#pragma once

#include <string_view>

#include "platform/AXTypes.h"

namespace nestora {

class Accessibility {
  public:
    virtual ~Accessibility() = default;

    // The application element of a process. Creating it never fails; calls on it may.
    virtual AXElement applicationElement(Pid pid) = 0;
    virtual AXReadResult copyAttribute(const AXElement& element, std::string_view attribute) = 0;
    virtual AXError setAttribute(const AXElement& element, std::string_view attribute,
                                 const AXValue& value) = 0;
    virtual AXSettableResult isAttributeSettable(const AXElement& element,
                                                 std::string_view attribute) = 0;
    virtual AXError performAction(const AXElement& element, std::string_view action) = 0;
    virtual bool sameElement(const AXElement& a, const AXElement& b) { return a == b; }
    // Whether this process may use accessibility; with prompt, the platform may ask the user.
    virtual bool isProcessTrusted(bool prompt) = 0;
    // The element under a point in AX space (diagnostics).
    virtual AXReadResult elementAtPosition(Point point) = 0;
};

}  // namespace nestora
