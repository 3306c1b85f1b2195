// Screen-capture access (accessibility trust lives on the Accessibility seam).
#pragma once

namespace nestora {

class Permissions {
  public:
    virtual ~Permissions() = default;
    virtual bool screenCapturePreflight() = 0;
    virtual bool screenCaptureRequest() = 0;
};

}  // namespace nestora
