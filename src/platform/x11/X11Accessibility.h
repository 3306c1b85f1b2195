// The accessibility seam on X11: an element is a managed client window (never its frame), an
// application element is a pid. Reads come from the session's cache; position and size reads
// first settle any write still in flight on that window.
#pragma once

#include "platform/Accessibility.h"

namespace nestora::x11 {

class Session;

class X11Accessibility final : public Accessibility {
  public:
    explicit X11Accessibility(Session& session) : session_(session) {}

    AXElement applicationElement(Pid pid) override;
    AXReadResult copyAttribute(const AXElement& element, std::string_view attribute) override;
    AXError setAttribute(const AXElement& element, std::string_view attribute,
                         const AXValue& value) override;
    AXSettableResult isAttributeSettable(const AXElement& element,
                                         std::string_view attribute) override;
    AXError performAction(const AXElement& element, std::string_view action) override;
    bool isProcessTrusted(bool prompt) override;
    AXReadResult elementAtPosition(Point point) override;
    std::optional<Rect> copyFrame(const AXElement& window) override;
    std::pair<AXError, AXError> setSizeAndPosition(const AXElement& window,
                                                   const Rect& frame) override;
    void beginWriteBurst() override;
    void endWriteBurst() override;

  private:
    AXReadResult applicationAttribute(Pid pid, std::string_view attribute);
    AXElementList windowsOf(Pid pid);

    Session& session_;
};

}  // namespace nestora::x11
