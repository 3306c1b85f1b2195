// The accessibility primitives every window operation is built from. Backends turn their own
// failures into AXError values; nothing here throws.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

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

    // A window's frame: its position and size read together, absent when either read fails or
    // answers with the wrong kind of value. A backend that holds both in one place answers in one
    // step instead of two.
    virtual std::optional<Rect> copyFrame(const AXElement& window) {
        AXReadResult pos = copyAttribute(window, axname::position);
        if (pos.error != axerr::success)
            return std::nullopt;
        AXReadResult size = copyAttribute(window, axname::size);
        if (size.error != axerr::success)
            return std::nullopt;
        auto* p = std::get_if<Point>(&pos.value);
        auto* s = std::get_if<Size>(&size.value);
        if (!p || !s)
            return std::nullopt;
        return Rect{p->x, p->y, s->width, s->height};
    }
    // The size, then the position, with the error of each; a backend that can make both one
    // request does so.
    virtual std::pair<AXError, AXError> setSizeAndPosition(const AXElement& window,
                                                           const Rect& frame) {
        AXError sizeError = setAttribute(window, axname::size, frame.size());
        AXError positionError = setAttribute(window, axname::position, frame.origin());
        return {sizeError, positionError};
    }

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
