// Helpers of the controller fixture.
#include "support/ControllerFixture.h"

#include <algorithm>

namespace nestora {

// Counts the simulated desktop's log lines that begin with prefix, since rfind(prefix, 0) == 0
// matches only at the start.
int ControllerFixture::logLinesStartingWith(const std::string& prefix) const {
    const auto& lines = sim.logLines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace nestora
