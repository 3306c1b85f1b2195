// The composition root on Qt and X11: builds every platform implementation, the application
// delegate and its services, wires the X11 connection and the termination signals into Qt's
// event loop, and runs it.
#pragma once

#include <string>
#include <vector>

namespace nestora {

// Runs Nestora with the given command line (the user-defaults argument domain comes from it).
// Returns the process's exit status.
int runNestora(int argc, char** argv);

}  // namespace nestora
