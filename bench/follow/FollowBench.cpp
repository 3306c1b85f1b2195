// What following costs the zezazizer controller on X11, with 1, 10 and 50 tabs of test-client
// windows under openbox on Xvfb and the real Qt window as its own, each against a baseline in the
// same run:
//   follow_position  continuousWrite(true) and the flush, paired with the same
//                    _NET_MOVERESIZE_WINDOW messages from a raw xcb loop
//   follow_resize    continuousWrite(false), paired the same way, with the new sizes
//   idle_snap_tick   snapTick() with every window in place, against raw_check (what the tick
//                    learns of each window, asked of the server in one round trip) and an idle
//                    drain of the backend
// Before each timed write the windows are moved off the content area (untimed) and the window
// manager is waited for, so both sides have the same real work to do. Each benchmark reports
// round trips (X11Desktop::roundTrips) and bytes written to the X server per operation (one
// client message is one 44-byte request); a table of ratios ends the run.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ControllerHarness.h"
#include "PairedTimes.h"
#include "QtX11BenchMain.h"
#include "X11Fixture.h"
#include "windowcontrol/Geometry.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora::followbench {
namespace {

using benchsupport::bytesWritten;
using benchsupport::Pairs;
using benchsupport::seconds;

using x11test::ChildProcess;

// A connection of our own that sends the window manager the same requests the backend sends.
class RawMover {
  public:
    explicit RawMover(const char* display) : c_(xcb_connect(display, nullptr)) {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        moveResize_ = atom("_NET_MOVERESIZE_WINDOW");
        extentsAtom_ = atom("_NET_FRAME_EXTENTS");
        name_ = atom("_NET_WM_NAME");
    }
    ~RawMover() { xcb_disconnect(c_); }
    RawMover(const RawMover&) = delete;
    RawMover& operator=(const RawMover&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_) && moveResize_ && extentsAtom_; }

    // left, right, top, bottom
    std::vector<std::uint32_t> extents(xcb_window_t w) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        std::vector<std::uint32_t> out;
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
            auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + 4);
        }
        std::free(r);
        return out;
    }

    // NorthWest gravity, all four fields, from a pager: the outer frame at x, y and the client
    // size inside it.
    void moveResize(xcb_window_t w, const Rect& outer, const std::vector<std::uint32_t>& ext) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = moveResize_;
        ev.data.data32[0] = 1u | (0xFu << 8) | (2u << 12);
        ev.data.data32[1] = static_cast<std::uint32_t>(static_cast<std::int32_t>(outer.x));
        ev.data.data32[2] = static_cast<std::uint32_t>(static_cast<std::int32_t>(outer.y));
        ev.data.data32[3] = static_cast<std::uint32_t>(outer.width) - ext[0] - ext[1];
        ev.data.data32[4] = static_cast<std::uint32_t>(outer.height) - ext[2] - ext[3];
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ev));
    }
    void flush() { xcb_flush(c_); }

    // The root child holding a client window (its frame).
    xcb_window_t frameOf(xcb_window_t w) {
        for (int depth = 0; depth < 8; ++depth) {
            xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
            if (!t)
                return w;
            const xcb_window_t parent = t->parent, root = t->root;
            std::free(t);
            if (parent == root || parent == XCB_NONE)
                return w;
            w = parent;
        }
        return w;
    }

    // What a snap tick learns of each window, asked of the server: the frame's geometry and the
    // title, every request sent before the first reply is read (one round trip in all).
    bool check(const std::vector<xcb_window_t>& clients, const std::vector<xcb_window_t>& frames) {
        geometry_.clear();
        names_.clear();
        for (std::size_t i = 0; i < clients.size(); ++i) {
            geometry_.push_back(xcb_get_geometry(c_, frames[i]));
            names_.push_back(
                xcb_get_property(c_, 0, clients[i], name_, XCB_GET_PROPERTY_TYPE_ANY, 0, 256));
        }
        bool all = true;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, geometry_[i], nullptr);
            xcb_get_property_reply_t* n = xcb_get_property_reply(c_, names_[i], nullptr);
            all = all && g && n;
            std::free(g);
            std::free(n);
        }
        return all;
    }

  private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t moveResize_ = 0;
    xcb_atom_t extentsAtom_ = 0;
    xcb_atom_t name_ = 0;
    std::vector<xcb_get_geometry_cookie_t> geometry_;
    std::vector<xcb_get_property_cookie_t> names_;
};

// The program's wiring on the test display with N adopted windows of one test client. One
// application, so none is hidden and every window follows. Only the pump reads the backend's
// connection, and our window has no decoration hooks.
class Scene {
  public:
    Scene(const char* display, int tabs, std::string* error)
        : display_(display),
          harness_({.seconds = 10.0,
                    .drainFromEventLoop = false,
                    .decorationHooks = false,
                    .frameMustAgree = true}) {
        if (!harness_.connect(display, alerts_, error))
            return;
        if (!harness_.showController()) {
            *error = "the zezazizer window was not managed in time";
            return;
        }
        std::optional<ChildProcess> client = ChildProcess::start(
            {NESTORA_XCLIENT_PATH, "--count", std::to_string(tabs), "--geometry", "300x200+20+20"},
            true, error);
        if (!client)
            return;
        client_ = std::move(*client);
        std::optional<std::string> line = client_.readLine(10);
        if (!line || line->rfind("READY", 0) != 0) {
            *error = "test client did not start";
            return;
        }
        std::istringstream in(line->substr(5));
        for (std::uint32_t id; in >> id;)
            windows_.push_back(id);
        if (!pump([&] {
                for (std::uint32_t w : windows_) {
                    if (!harness_.desktop->frameOfWindow(w))
                        return false;
                }
                return true;
            })) {
            *error = "test client windows were not managed in time";
            return;
        }
        AppRef app = harness_.desktop->workspace().application(client_.pid());
        if (!app) {
            *error = "no application for the test client";
            return;
        }
        for (std::size_t i = 0; i < windows_.size(); ++i)
            harness_.controller->adoptWindow(app, element(i));
        if (!pump([&] {
                return harness_.controller->tabs.size() == windows_.size() && allAt(target());
            })) {
            *error = "the windows did not cover the content area";
            return;
        }
        mover_ = std::make_unique<RawMover>(display);
        if (!mover_->ok()) {
            *error = "raw connection failed";
            return;
        }
        for (std::uint32_t w : windows_) {
            frames_.push_back(mover_->frameOf(w));
            extents_.push_back(mover_->extents(w));
            if (extents_.back().size() != 4) {
                *error = "no frame extents";
                return;
            }
        }
        ready_ = true;
    }

    ~Scene() {
        harness_.controller.reset();
        client_.stop();
        if (harness_.desktop) {
            pump([&] {
                for (std::uint32_t w : windows_) {
                    if (harness_.desktop->frameOfWindow(w))
                        return false;
                }
                return true;
            });
        }
    }

    bool ready() const { return ready_ && !harness_.failed(); }
    ZezazizerWindowController& controller() { return *harness_.controller; }
    x11::X11Desktop& desktop() { return *harness_.desktop; }
    RawMover& mover() { return *mover_; }
    std::size_t size() const { return windows_.size(); }
    std::uint32_t window(std::size_t i) const { return windows_[i]; }
    const std::vector<std::uint32_t>& extents(std::size_t i) const { return extents_[i]; }
    const std::vector<std::uint32_t>& windows() const { return windows_; }
    const std::vector<xcb_window_t>& frames() const { return frames_; }

    Rect target() { return harness_.controller->contentRectInAXSpace().value_or(Rect{}); }

    // Moves (or shrinks) every window off its place through the backend and waits until the
    // window manager has done it; only the backend's connection is read, so Qt's timers (the snap
    // tick among them) stay still while benchmarks run.
    bool displace(bool resize) {
        Rect away = target();
        if (resize) {
            away.width -= 40;
            away.height -= 30;
        } else {
            away.x += 40;
            away.y += 30;
        }
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            harness_.controller->ax().setFrameFast(element(i), away);
        }
        return harness_.desktop->waitUntil([&] { return allAt(away); }, 2.0);
    }
    bool settled() {
        return harness_.desktop->waitUntil([&] { return allAt(target()); }, 2.0);
    }
    // Whether the window manager has already applied every write, as far as the backend has
    // read without reading any further.
    bool appliedAlready() { return allAt(target()); }

  private:
    AXElement element(std::size_t i) const {
        return {AXElement::Kind::window, client_.pid(), windows_[i]};
    }
    bool allAt(const Rect& r) {
        for (std::uint32_t w : windows_) {
            auto f = harness_.desktop->frameOfWindow(w);
            if (!f || !framesClose(*f, r, 2.0))
                return false;
        }
        return true;
    }
    // Qt's loop and the backend together, until pred holds or 10 seconds pass.
    bool pump(const std::function<bool()>& pred) { return harness_.waitFor(pred); }

    std::string display_;
    x11test::FirstButtonAlerts alerts_;
    x11test::ControllerHarness harness_;
    ChildProcess client_;
    std::vector<std::uint32_t> windows_;
    std::vector<std::vector<std::uint32_t>> extents_;
    std::vector<xcb_window_t> frames_;
    std::unique_ptr<RawMover> mover_;
    bool ready_ = false;
};

// The scene for the tab count a benchmark asks for, rebuilt when the count changes.
class Stage {
  public:
    explicit Stage(std::string display) : display_(std::move(display)) {}
    Scene* scene(benchmark::State& state, int tabs) {
        if (!scene_ || tabs_ != tabs) {
            scene_.reset();
            std::string error;
            scene_ = std::make_unique<Scene>(display_.c_str(), tabs, &error);
            tabs_ = tabs;
            if (!scene_->ready()) {
                state.SkipWithError(error.empty() ? "scene failed" : error.c_str());
                scene_.reset();
                return nullptr;
            }
        }
        return scene_.get();
    }
    void reset() { scene_.reset(); }

  private:
    std::string display_;
    std::unique_ptr<Scene> scene_;
    int tabs_ = 0;
};

// Untimed cost accounting around each timed operation.
struct Costs {
    std::uint64_t trips = 0;
    std::uint64_t bytes = 0;
    std::uint64_t baselineBytes = 0;
    std::uint64_t ops = 0;
    std::uint64_t applied = 0;  // operations that returned only once the window manager was done
    void report(benchmark::State& state) const {
        if (ops == 0)
            return;
        const auto per = [&](std::uint64_t v) {
            return static_cast<double>(v) / static_cast<double>(ops);
        };
        state.counters["round_trips/op"] = per(trips);
        state.counters["bytes/op"] = per(bytes);
        state.counters["baseline_bytes/op"] = per(baselineBytes);
        state.counters["wm_done_on_return"] = per(applied);
    }
};

// One follow write of the controller and the same requests from a raw loop, alternately first,
// each from the same starting point: the windows moved (or shrunk) off the content area and the
// window manager idle.
void follow(benchmark::State& state, Stage& stage, bool resize) {
    const int tabs = static_cast<int>(state.range(0));
    Scene* scene = stage.scene(state, tabs);
    if (!scene)
        return;
    Costs costs;
    Pairs pairs;
    bool candidateFirst = true;
    for (auto _ : state) {
        double c = 0, b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool candidate = (turn == 0) == candidateFirst;
            if (!scene->displace(resize)) {
                state.SkipWithError("the window manager did not move the windows");
                return;
            }
            const Rect target = scene->target();
            const std::uint64_t trips = scene->desktop().roundTrips();
            const std::uint64_t bytes = bytesWritten();
            const double t0 = seconds();
            if (candidate) {
                scene->controller().continuousWrite(!resize);
                // What the event loop does before it sleeps: the burst leaves in one go.
                scene->desktop().flush();
            } else {
                for (std::size_t i = 0; i < scene->size(); ++i)
                    scene->mover().moveResize(scene->window(i), target, scene->extents(i));
                scene->mover().flush();
            }
            const double t1 = seconds();
            if (candidate) {
                c = t1 - t0;
                costs.bytes += bytesWritten() - bytes;
                costs.trips += scene->desktop().roundTrips() - trips;
                costs.applied += scene->appliedAlready() ? 1 : 0;
                ++costs.ops;
            } else {
                b = t1 - t0;
                costs.baselineBytes += bytesWritten() - bytes;
            }
            if (!scene->settled()) {
                state.SkipWithError("the windows did not reach the content area");
                return;
            }
        }
        candidateFirst = !candidateFirst;
        pairs.candidate.push_back(c);
        pairs.baseline.push_back(b);
        state.SetIterationTime(c);
    }
    costs.report(state);
    pairs.report(state);
}

void idleSnapTick(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state, static_cast<int>(state.range(0)));
    if (!scene)
        return;
    if (!scene->settled()) {
        state.SkipWithError("the windows are not in place");
        return;
    }
    const std::uint64_t trips = scene->desktop().roundTrips();
    const std::uint64_t bytes = bytesWritten();
    for (auto _ : state)
        scene->controller().snapTick();
    Costs costs;
    costs.trips = scene->desktop().roundTrips() - trips;
    costs.bytes = bytesWritten() - bytes;
    costs.ops = static_cast<std::uint64_t>(state.iterations());
    costs.report(state);
    if (!scene->settled())
        state.SkipWithError("an idle snap tick moved the windows");
}

void idleDrain(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state, static_cast<int>(state.range(0)));
    if (!scene)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->desktop().processPendingEvents());
}

// The same check from raw xcb, without a cache: each window's frame geometry and title.
void rawCheck(benchmark::State& state, Stage& stage) {
    Scene* scene = stage.scene(state, static_cast<int>(state.range(0)));
    if (!scene)
        return;
    for (auto _ : state) {
        if (!scene->mover().check(scene->windows(), scene->frames())) {
            state.SkipWithError("a window did not answer");
            return;
        }
    }
}

// The console report, then each candidate over its baseline, per tab count: the follow writes'
// own paired ratios, and the idle snap tick's time over the raw check's and an idle drain's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            times_[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (auto c = r.counters.find("ratio"); c != r.counters.end())
                ratios_[name] = c->second.value;
        }
    }
    void printRatios(const std::vector<int>& tabCounts) const {
        std::printf("\nTime over baseline (goal: within 1.3x)\n");
        for (const char* name : {"follow_position", "follow_resize"}) {
            for (int n : tabCounts) {
                auto r = ratios_.find(std::string(name) + "/" + std::to_string(n));
                if (r != ratios_.end())
                    std::printf("  %-16s vs raw loop      %2d tabs: %8.2fx (medians)\n", name, n,
                                r->second);
            }
        }
        for (const char* baseline : {"raw_check", "idle_drain"}) {
            for (int n : tabCounts) {
                const std::string suffix = "/" + std::to_string(n);
                auto c = times_.find("idle_snap_tick" + suffix);
                auto b = times_.find(baseline + suffix);
                if (c == times_.end() || b == times_.end() || b->second <= 0)
                    continue;
                std::printf("  %-16s vs %-13s %2d tabs: %8.2fx\n", "idle_snap_tick", baseline, n,
                            c->second / b->second);
            }
        }
    }

  private:
    std::map<std::string, double> times_;
    std::map<std::string, double> ratios_;
};

// The benchmarks, registered for each tab count, run and reported on the given display.
int runBenchmarks(const std::string& display) {
    Stage stage(display);
    const std::vector<int> tabCounts{1, 10, 50};
    // Pause-heavy pairs run a fixed number of operations so the run stays short; the rest
    // run for --benchmark_min_time.
    constexpr int followOps = 60;
    for (int n : tabCounts) {
        for (bool resize : {false, true}) {
            benchmark::RegisterBenchmark(
                resize ? "follow_resize" : "follow_position",
                [&stage, resize](benchmark::State& s) { follow(s, stage, resize); })
                ->Arg(n)
                ->Iterations(followOps)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark("idle_snap_tick",
                                     [&stage](benchmark::State& s) { idleSnapTick(s, stage); })
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("raw_check",
                                     [&stage](benchmark::State& s) { rawCheck(s, stage); })
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("idle_drain",
                                     [&stage](benchmark::State& s) { idleDrain(s, stage); })
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(tabCounts);
    stage.reset();
    return 0;
}

}  // namespace
}  // namespace nestora::followbench

int main(int argc, char** argv) {
    return nestora::benchsupport::runWithQtOnXServer(argc, argv,
                                                     nestora::followbench::runBenchmarks);
}
