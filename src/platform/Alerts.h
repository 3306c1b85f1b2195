// Modal alerts. The response is 1000 for the first button, 1001 for the second, and so on.
#pragma once

#include <string>
#include <vector>

namespace nestora {

struct AlertContent {
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons;  // empty means a single "OK"
};

inline constexpr int alertFirstButtonReturn = 1000;

class Alerts {
  public:
    virtual ~Alerts() = default;
    virtual int runModal(const AlertContent& alert) = 0;
};

}  // namespace nestora
