// The system log: one line per call. Messages are written verbatim, never used as a format.
#pragma once

#include <string_view>

namespace nestora {

class SystemLog {
  public:
    virtual ~SystemLog() = default;
    virtual void write(std::string_view message) = 0;
};

}  // namespace nestora
