// The main() of a benchmark program that needs Qt on the X11 test fixture: Google Benchmark takes
// its flags, then the benchmarks run inside a QApplication on their own Xvfb and openbox.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "ControllerHarness.h"

namespace nestora::benchsupport {

// run registers and runs the benchmarks on the display it is given and returns the exit status.
inline int runWithQtOnXServer(int& argc, char** argv, int (*run)(const std::string& display)) {
    benchmark::Initialize(&argc, argv);
    const int status = x11test::runWithQtOnXServer(argc, argv, "the benchmarks", run);
    benchmark::Shutdown();
    return status;
}

}  // namespace nestora::benchsupport
