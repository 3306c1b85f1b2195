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

    // Between these two calls the caller writes geometry in quick succession (following a window
    // being dragged) and does not need reads to wait until the window manager has applied the
    // writes: a backend that applies writes late may answer with the geometry as requested.
    // Calls nest.
    virtual void beginWriteBurst() {}
    virtual void endWriteBurst() {}
};

// Holds a write burst open for its lifetime.
class WriteBurst {
  public:
    explicit WriteBurst(Accessibility& ax) : ax_(ax) { ax_.beginWriteBurst(); }
    ~WriteBurst() { ax_.endWriteBurst(); }
    WriteBurst(const WriteBurst&) = delete;
    WriteBurst& operator=(const WriteBurst&) = delete;

  private:
    Accessibility& ax_;
};

}  // namespace nestora
