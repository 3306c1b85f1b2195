// What opening the picker costs on X11 with 40 real windows: 8 test-client processes of 5 windows
// each under openbox on Xvfb, the real backend and the real Qt window as the controller's own.
//   bare_standard_windows  the baseline: AX::standardWindows of every regular application
//   picker_entries         controller->pickerEntries() for the same windows
//   thumbnails             WindowPreview::load with the real QtMainQueue's background job and the
//                          real X11 screen capture, from the call until every apply callback ran
//                          (Qt's loop pumped meanwhile); a 1 ms timer on the main thread records
//                          the longest gap between its ticks (goal: under one 16 ms frame)
//                          over 10 loads; the first load of the run (the capture connection
//                          still cold) is also reported on its own
//   idle_timer_gap         the same timer and loop with nothing loading: the gap the loop itself
//                          adds
// The figures and ratios are printed at the end; nothing here fails on timing.
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ControllerHarness.h"
#include "QtX11BenchMain.h"
#include "X11Fixture.h"
#include "picker/WindowPreview.h"
#include "windowcontrol/Geometry.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora::pickerx11bench {
namespace {

using x11test::ChildProcess;

constexpr int processes = 8;
constexpr int windowsEach = 5;
constexpr double frameMs = 16.0;
// Thumbnail loads (and idle spans) per run: enough for a worst and a mean stall, about a second.
constexpr int loadsPerRun = 10;

// The real main queue, passed through, counting the background jobs whose main-thread completion
// has run to its end (for the thumbnails: every apply callback has been called).
class CountingQueue final : public MainQueue {
  public:
    explicit CountingQueue(QtMainQueue& real) : real_(real) {}
    void async(std::function<void()> fn) override { real_.async(std::move(fn)); }
    std::shared_ptr<WorkItem> after(double seconds, std::function<void()> fn) override {
        return real_.after(seconds, std::move(fn));
    }
    std::shared_ptr<RepeatingTimer> repeating(double seconds, std::function<void()> fn) override {
        return real_.repeating(seconds, std::move(fn));
    }
    double mediaTime() override { return real_.mediaTime(); }
    double now() override { return real_.now(); }
    void background(std::function<void()> work, std::function<void()> thenOnMain) override {
        real_.background(std::move(work), [this, then = std::move(thenOnMain)] {
            if (then)
                then();
            ++completed;
        });
    }
    int completed = 0;

  private:
    QtMainQueue& real_;
};

// The program's wiring on the test display, with 8 test clients of 5 windows each laid out so
// that no two windows share a frame. The thumbnails load through a counting queue around the
// program's real one; showing our window waits only until it is key.
class Scene {
  public:
    Scene(const char* display, std::string* error)
        : harness_({.seconds = 10.0,
                    .drainFromEventLoop = true,
                    .decorationHooks = true,
                    .frameMustAgree = false}),
          counting_(harness_.queue) {
        if (!harness_.connect(display, alerts_, error))
            return;
        previewPlatform_ = std::make_unique<Platform>(harness_.platformWith(counting_));
        if (!harness_.showController()) {
            *error = "the zezazizer window was not managed in time";
            return;
        }

        for (int p = 0; p < processes; ++p) {
            const std::string name = "bench" + std::to_string((p * 3) % processes);
            std::optional<ChildProcess> client = ChildProcess::start(
                {NESTORA_XCLIENT_PATH, "--count", std::to_string(windowsEach), "--class",
                 name + ",Bench" + std::to_string((p * 3) % processes), "--title", name,
                 "--geometry", "360x240+" + std::to_string(10 + 100 * p) + "+40"},
                true, error);
            if (!client)
                return;
            clients_.push_back(std::move(*client));
            std::optional<std::string> line = clients_.back().readLine(10);
            if (!line || line->rfind("READY", 0) != 0) {
                *error = "test client did not start";
                return;
            }
            std::istringstream in(line->substr(5));
            for (std::uint32_t id; in >> id;)
                windows_.push_back({clients_.back().pid(), id});
        }
        if (windows_.size() != static_cast<std::size_t>(processes * windowsEach)) {
            *error = "the test clients made a different number of windows";
            return;
        }
        if (!pump([&] {
                for (const auto& [pid, w] : windows_) {
                    if (!harness_.desktop->frameOfWindow(w))
                        return false;
                }
                return true;
            })) {
            *error = "test client windows were not managed in time";
            return;
        }
        // A grid of distinct frames (column per process, row per window), so each thumbnail
        // matches its own window.
        std::vector<Rect> frames;
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            const double col = static_cast<double>(i / windowsEach);
            const double row = static_cast<double>(i % windowsEach);
            frames.push_back({10 + 100 * col, 40 + 100 * row + 4 * col, 360, 240});
            harness_.controller->ax().setFrameFast(element(i), frames.back());
        }
        if (!pump([&] {
                for (std::size_t i = 0; i < windows_.size(); ++i) {
                    auto f = harness_.desktop->frameOfWindow(windows_[i].second);
                    if (!f || !framesClose(*f, frames[i], 2.0))
                        return false;
                }
                return true;
            })) {
            *error = "the window manager did not lay the windows out";
            return;
        }
        ready_ = true;
    }

    ~Scene() {
        harness_.controller.reset();
        for (auto& c : clients_)
            c.stop();
        if (harness_.desktop) {
            pump([&] {
                for (const auto& [pid, w] : windows_) {
                    if (harness_.desktop->frameOfWindow(w))
                        return false;
                }
                return true;
            });
        }
    }

    bool ready() const { return ready_ && !harness_.failed(); }
    std::size_t size() const { return windows_.size(); }
    ZezazizerWindowController& controller() { return *harness_.controller; }
    x11::X11Desktop& desktop() { return *harness_.desktop; }
    const Platform& previewPlatform() const { return *previewPlatform_; }
    CountingQueue& counting() { return counting_; }

    // Qt's loop (and through it the backend) until pred holds or 10 seconds pass.
    bool pump(const std::function<bool()>& pred) { return harness_.waitFor(pred); }

  private:
    AXElement element(std::size_t i) const {
        return {AXElement::Kind::window, windows_[i].first, windows_[i].second};
    }

    x11test::FirstButtonAlerts alerts_;
    x11test::ControllerHarness harness_;
    CountingQueue counting_;
    std::unique_ptr<Platform> previewPlatform_;
    std::vector<ChildProcess> clients_;
    std::vector<std::pair<Pid, std::uint32_t>> windows_;  // (pid, client window)
    bool ready_ = false;
};

// The scene, built once for the first benchmark that needs it.
class Stage {
  public:
    explicit Stage(std::string display) : display_(std::move(display)) {}
    Scene* scene(benchmark::State& state) {
        if (!scene_ && !broken_) {
            std::string error;
            scene_ = std::make_unique<Scene>(display_.c_str(), &error);
            if (!scene_->ready()) {
                error_ = error.empty() ? "scene failed" : error;
                broken_ = true;
                scene_.reset();
            }
        }
        if (!scene_) {
            state.SkipWithError(error_.c_str());
            return nullptr;
        }
        return scene_.get();
    }
    void reset() { scene_.reset(); }

  private:
    std::string display_;
    std::unique_ptr<Scene> scene_;
    std::string error_;
    bool broken_ = false;
};

// Figures for the summary, by benchmark name.
struct Summary {
    std::map<std::string, double> msPerOp;
    double listed = 0;
    double entries = 0;
    double requests = 0;
    double images = 0;
    double worstStallMs = 0;
    double meanStallMs = 0;
    double idleWorstGapMs = 0;
    double idleMeanGapMs = 0;
    double ticksPerLoad = 0;
    double medianStallMs = 0;
    double worstStallCpuMs = 0;   // main-thread CPU time within the worst stall
    double medianStallCpuMs = 0;  // median of the same within each load's longest stall
    double idleMedianGapMs = 0;
    double firstLoadMs = 0;  // the first load of the run, the capture connection still cold
    double firstStallMs = 0;
};

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

Summary& summary() {
    static Summary s;
    return s;
}

std::size_t bareListing(Scene& scene) {
    const Pid self = scene.desktop().workspace().currentProcessIdentifier();
    std::size_t listed = 0;
    for (const AppRef& app : scene.desktop().workspace().runningApplications()) {
        if (app && app->activationPolicy() == ActivationPolicy::regular &&
            app->processIdentifier() != self)
            listed += scene.controller().ax().standardWindows(app->processIdentifier()).size();
    }
    return listed;
}

void bareStandardWindows(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state);
    if (!scene)
        return;
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = bareListing(*scene);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
    summary().listed = static_cast<double>(listed);
}

void pickerEntries(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state);
    if (!scene)
        return;
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = scene->controller().pickerEntries().size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    summary().entries = static_cast<double>(entries);
}

// CPU time of the calling thread, in nanoseconds.
std::int64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The largest gap between the ticks of a 1 ms main-thread timer, from start() to finish(), and how
// much of that gap the main thread spent running (the rest it was waiting or not scheduled).
class StallMeter {
  public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        worstNs_ = 0;
        ticks_ = 0;
        clock_.start();
        last_ = 0;
        worstCpuNs_ = 0;
        lastCpu_ = threadCpuNs();
        timer_.start();
    }
    void finish() {
        tick();
        timer_.stop();
    }
    double worstMs() const { return static_cast<double>(worstNs_) / 1e6; }
    double worstCpuMs() const { return static_cast<double>(worstCpuNs_) / 1e6; }
    int ticks() const { return ticks_; }

  private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        const std::int64_t cpu = threadCpuNs();
        if (now - last_ > worstNs_) {
            worstNs_ = now - last_;
            worstCpuNs_ = cpu - lastCpu_;
        }
        last_ = now;
        lastCpu_ = cpu;
        ++ticks_;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worstNs_ = 0;
    std::int64_t lastCpu_ = 0;
    std::int64_t worstCpuNs_ = 0;
    int ticks_ = 0;
};

void thumbnails(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state);
    if (!scene)
        return;
    StallMeter meter;
    double worst = 0;
    double sumWorst = 0;
    std::vector<double> perLoad;
    std::vector<double> perLoadCpu;  // main-thread CPU time within each load's longest stall
    double worstCpu = 0;
    double ticks = 0;
    std::size_t requests = 0;
    std::size_t images = 0;
    std::int64_t loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<PickerEntry> entries = scene->controller().pickerEntries();
        requests = WindowPreview::requests(entries, scene->controller().ax()).size();
        auto alive = std::make_shared<int>(0);
        std::size_t applied = 0;
        const int before = scene->counting().completed;
        QElapsedTimer clock;
        meter.start();
        clock.start();
        state.ResumeTiming();
        const bool started =
            WindowPreview::load(scene->previewPlatform(), scene->controller().ax(), entries, alive,
                                [&applied](int, const Image& image) {
                                    benchmark::DoNotOptimize(image.argb.data());
                                    ++applied;
                                });
        const bool done =
            started && scene->pump([&] { return scene->counting().completed != before; });
        state.PauseTiming();
        const double loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        meter.finish();
        if (!done) {
            state.SkipWithError(started ? "the thumbnails did not arrive" : "no thumbnail job");
            break;
        }
        images = applied;
        if (loads == 0) {
            summary().firstLoadMs = loadMs;
            summary().firstStallMs = meter.worstMs();
        }
        if (meter.worstMs() >= worst)
            worstCpu = meter.worstCpuMs();
        worst = std::max(worst, meter.worstMs());
        perLoadCpu.push_back(meter.worstCpuMs());
        sumWorst += meter.worstMs();
        perLoad.push_back(meter.worstMs());
        ticks += meter.ticks();
        ++loads;
        state.ResumeTiming();
    }
    if (loads == 0)
        return;
    const double n = static_cast<double>(loads);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["images"] = static_cast<double>(images);
    state.counters["worst_stall_ms"] = worst;
    state.counters["mean_stall_ms"] = sumWorst / n;
    state.counters["median_stall_ms"] = median(perLoad);
    state.counters["ticks/load"] = ticks / n;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    Summary& s = summary();
    s.requests = static_cast<double>(requests);
    s.images = static_cast<double>(images);
    s.worstStallMs = worst;
    s.meanStallMs = sumWorst / n;
    s.medianStallMs = median(perLoad);
    s.ticksPerLoad = ticks / n;
    s.worstStallCpuMs = worstCpu;
    s.medianStallCpuMs = median(perLoadCpu);
}

// The same timer and loop for as long as a thumbnail load took (or 50 ms before one was measured),
// with nothing loading.
void idleTimerGap(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state);
    if (!scene)
        return;
    const auto t = summary().msPerOp.find("thumbnails");
    const double spanMs = std::clamp(t != summary().msPerOp.end() ? t->second : 50.0, 5.0, 1000.0);
    StallMeter meter;
    double worst = 0;
    double sumWorst = 0;
    std::vector<double> perSpan;
    std::int64_t spans = 0;
    for (auto _ : state) {
        meter.start();
        QElapsedTimer clock;
        clock.start();
        scene->pump([&] { return static_cast<double>(clock.nsecsElapsed()) / 1e6 >= spanMs; });
        meter.finish();
        worst = std::max(worst, meter.worstMs());
        sumWorst += meter.worstMs();
        perSpan.push_back(meter.worstMs());
        ++spans;
    }
    if (spans == 0)
        return;
    state.counters["worst_gap_ms"] = worst;
    state.counters["mean_gap_ms"] = sumWorst / static_cast<double>(spans);
    state.counters["median_gap_ms"] = median(perSpan);
    summary().idleWorstGapMs = worst;
    summary().idleMeanGapMs = sumWorst / static_cast<double>(spans);
    summary().idleMedianGapMs = median(perSpan);
}

// The console report, then the figures and ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!r.error_occurred) {
                summary().msPerOp[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            }
        }
    }
    void printSummary() const {
        const Summary& s = summary();
        const auto ms = [&](const char* name) -> double {
            auto it = s.msPerOp.find(name);
            return it == s.msPerOp.end() ? -1.0 : it->second;
        };
        std::printf("\nPicker on X11, %d windows of %d processes\n", processes * windowsEach,
                    processes);
        const double bare = ms("bare_standard_windows");
        const double entries = ms("picker_entries");
        if (bare > 0)
            std::printf("  bare standardWindows listing   %9.3f ms  (%.0f windows)\n", bare,
                        s.listed);
        if (entries > 0)
            std::printf("  entries ready (pickerEntries)  %9.3f ms  (%.0f entries)\n", entries,
                        s.entries);
        if (bare > 0 && entries > 0)
            std::printf("  pickerEntries over bare listing: %.2fx\n", entries / bare);
        const double thumbs = ms("thumbnails");
        if (thumbs > 0) {
            std::printf("  thumbnails applied             %9.3f ms  (%.0f of %.0f requests", thumbs,
                        s.images, s.requests);
            if (s.images > 0)
                std::printf(", %.3f ms each", thumbs / s.images);
            std::printf(")\n");
            std::printf(
                "  longest main-thread stall      %9.3f ms  median of loads, %.3f ms mean, "
                "%.3f ms worst (goal: under %.0f ms; %.0f ticks per load)\n",
                s.medianStallMs, s.meanStallMs, s.worstStallMs, frameMs, s.ticksPerLoad);
            std::printf(
                "    main thread running within it %8.3f ms  median, %.3f ms in the worst "
                "(the rest waiting or not scheduled)\n",
                s.medianStallCpuMs, s.worstStallCpuMs);
            std::printf("  first load of the run (cold)   %9.3f ms, stall %.3f ms\n", s.firstLoadMs,
                        s.firstStallMs);
            std::printf("  stall over one frame: %.2fx median, %.2fx worst\n",
                        s.medianStallMs / frameMs, s.worstStallMs / frameMs);
        }
        if (ms("idle_timer_gap") > 0) {
            std::printf(
                "  idle loop, same timer          %9.3f ms  median gap, %.3f ms mean, "
                "%.3f ms worst\n",
                s.idleMedianGapMs, s.idleMeanGapMs, s.idleWorstGapMs);
            if (thumbs > 0 && s.idleMedianGapMs > 0 && s.idleWorstGapMs > 0)
                std::printf("  stall while loading over idle gap: %.2fx median, %.2fx worst\n",
                            s.medianStallMs / s.idleMedianGapMs, s.worstStallMs / s.idleWorstGapMs);
        }
        if (thumbs > 0 && entries > 0)
            std::printf("  opening to last thumbnail (entries + thumbnails): %.3f ms\n",
                        entries + thumbs);
    }
};

// The benchmarks, registered, run and summed up on the given display.
int runBenchmarks(const std::string& display) {
    Stage stage(display);
    benchmark::RegisterBenchmark("bare_standard_windows",
                                 [&stage](benchmark::State& s) { bareStandardWindows(s, stage); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("picker_entries",
                                 [&stage](benchmark::State& s) { pickerEntries(s, stage); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("thumbnails",
                                 [&stage](benchmark::State& s) { thumbnails(s, stage); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(loadsPerRun)
        ->UseRealTime();
    benchmark::RegisterBenchmark("idle_timer_gap",
                                 [&stage](benchmark::State& s) { idleTimerGap(s, stage); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(loadsPerRun)
        ->UseRealTime();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    stage.reset();
    return 0;
}

}  // namespace
}  // namespace nestora::pickerx11bench

int main(int argc, char** argv) {
    return nestora::benchsupport::runWithQtOnXServer(argc, argv,
                                                     nestora::pickerx11bench::runBenchmarks);
}
