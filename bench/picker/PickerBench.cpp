// What opening the picker costs: pickerEntries() for 30 applications of 5 windows each on the
// simulated desktop, against the baseline of listing the same standard windows with
// AX::standardWindows alone. Reports platform calls per opening and, at the end, the ratios of
// calls and time to the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "diagnostics/DebugLog.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimHostWindow.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {
namespace {

constexpr int applications = 30;
constexpr int windowsEach = 5;

struct World {
    SimDesktop sim;
    Platform platform = sim.platform();
    DebugLog log{sim.defaults(), sim};
    std::shared_ptr<ZezazizerWindowController> controller;

    World() {
        for (int a = 0; a < applications; ++a) {
            // Names out of order, so the sort has work to do.
            SimApp& app = sim.addApp({.name = "App " + std::to_string((a * 7) % applications)});
            for (int w = 0; w < windowsEach; ++w) {
                const double offset = 20.0 * w + a;
                sim.addWindow(app, {.title = "Window " + std::to_string(w),
                                    .frame = {offset, 30 + offset, 800, 600}});
            }
        }
        controller = ZezazizerWindowController::create(platform, log, sim.createHostWindow());
    }

    // Every platform call the simulated desktop counted since the last reset.
    int platformCalls() const {
        int total = 0;
        for (const char* key :
             {"copyAttribute:AXWindows", "copyAttribute:AXSubrole", "copyAttribute:AXPosition",
              "copyAttribute:AXSize", "copyAttribute:AXTitle", "copyAttribute:AXMinimized",
              "copyAttribute:AXRole", "applicationElement", "windowList", "runningApplications",
              "screens", "mainScreen", "application"}) {
            total += sim.calls(key);
        }
        return total;
    }
};

std::map<std::string, std::pair<double, double>>& measured() {
    static std::map<std::string, std::pair<double, double>> m;  // name -> (ns per op, calls)
    return m;
}

void record(benchmark::State& state, const std::string& name, int calls) {
    state.counters["platform_calls"] = calls;
    state.counters["windows"] = applications * windowsEach;
    measured()[name].second = calls;
}

void BM_BareStandardWindows(benchmark::State& state) {
    World world;
    const Pid self = world.sim.currentProcessIdentifier();
    std::size_t listed = 0;
    int calls = 0;
    for (auto _ : state) {
        world.sim.resetCalls();
        listed = 0;
        for (const AppRef& app : world.sim.runningApplications()) {
            if (app->activationPolicy() == ActivationPolicy::regular &&
                app->processIdentifier() != self)
                listed += world.controller->ax().standardWindows(app->processIdentifier()).size();
        }
        calls = world.platformCalls();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
    record(state, "baseline", calls);
}

void BM_PickerEntries(benchmark::State& state) {
    World world;
    std::size_t entries = 0;
    int calls = 0;
    for (auto _ : state) {
        world.sim.resetCalls();
        entries = world.controller->pickerEntries().size();
        calls = world.platformCalls();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    record(state, "pickerEntries", calls);
}

BENCHMARK(BM_BareStandardWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickerEntries)->Unit(benchmark::kMicrosecond);

// Collects the time of each run so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::string key =
                name.find("Bare") != std::string::npos ? "baseline" : "pickerEntries";
            measured()[key].first = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& m = measured();
        if (!m.count("baseline") || !m.count("pickerEntries") || m.at("baseline").first <= 0 ||
            m.at("baseline").second <= 0) {
            return;
        }
        const auto& [baseTime, baseCalls] = m.at("baseline");
        const auto& [time, calls] = m.at("pickerEntries");
        std::printf(
            "pickerEntries vs bare listing: %.2fx time, %.2fx platform calls (%.0f vs %.0f)\n",
            time / baseTime, calls / baseCalls, calls, baseCalls);
    }
};

}  // namespace
}  // namespace nestora

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    nestora::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
