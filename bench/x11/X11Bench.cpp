// The X11 backend's costs, each measured against a raw xcb baseline in the same run, on the
// same 50 windows of one test client under openbox on Xvfb. Every benchmark times its candidate
// (the reported time) and its baseline alternately and reports the ratio:
//   frame reads       cache reads vs get-geometry + translate-coordinates; round trips per read
//   fast writes       setFrameFast on N windows (in a write burst, as following writes) vs the
//                     same client messages from a raw loop
//                     (one per window); bytes sent per window for both
//   write then read   setFrame + frame read vs the request and a wait for its ConfigureNotify
//   write of nothing  setFrame to the current frame + read vs one round trip
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include "PairedTimes.h"
#include "X11Fixture.h"

using namespace nestora;
using namespace nestora::x11test;

namespace {

using benchsupport::bytesWritten;
using benchsupport::Pairs;
using benchsupport::seconds;

// Everything the benchmarks share: the server, the backend, the windows and a raw connection.
struct World {
    XServer server;
    TestQueue queue;
    RecordingLog log;
    std::unique_ptr<x11::X11Desktop> desktop;
    std::unique_ptr<AX> ax;
    std::optional<ChildProcess> client;
    std::vector<std::uint32_t> windows;
    std::vector<std::uint32_t> frames;
    std::vector<Rect> extents;  // left, top, right, bottom in x, y, width, height
    xcb_connection_t* raw = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t moveResize = 0;

    bool start(std::string* error);
    ~World() {
        if (raw)
            xcb_disconnect(raw);
        client.reset();
        desktop.reset();
        server.stop();
    }
    AXElement element(std::size_t i) const {
        return {AXElement::Kind::window, client->pid(), windows[i]};
    }
    // Two places each window alternates between, so no write is predicted to change nothing.
    // Unique for 256 phases, so a window at its target has no older request still queued.
    Rect target(std::size_t i, int phase) const {
        double d = static_cast<double>(i % 25) * 4;
        double p = phase % 256;
        double grow = phase % 2 ? 0 : 40;
        return {100 + d + p, 80 + d + (phase % 64), 500 + grow, 360 + grow};
    }
    void rawMoveResize(std::size_t i, const Rect& outer) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = windows[i];
        ev.type = moveResize;
        const Rect& e = extents[i];
        ev.data.data32[0] = 1u | (0xFu << 8) | (2u << 12);
        ev.data.data32[1] = static_cast<std::uint32_t>(static_cast<std::int32_t>(outer.x));
        ev.data.data32[2] = static_cast<std::uint32_t>(static_cast<std::int32_t>(outer.y));
        ev.data.data32[3] = static_cast<std::uint32_t>(outer.width - e.x - e.width);
        ev.data.data32[4] = static_cast<std::uint32_t>(outer.height - e.y - e.height);
        xcb_send_event(raw, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ev));
    }
    // Waits on the raw connection for the frame of window i to be configured to outer.
    void rawWaitConfigured(std::size_t i, const Rect& outer) {
        for (;;) {
            xcb_generic_event_t* ev = xcb_wait_for_event(raw);
            if (!ev)
                return;
            bool done = false;
            if ((ev->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
                done = c->window == frames[i] && c->x == outer.x && c->y == outer.y &&
                       c->width + 2 * c->border_width == outer.width &&
                       c->height + 2 * c->border_width == outer.height;
            }
            std::free(ev);
            if (done)
                return;
        }
    }
    void drainRaw() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(raw))
            std::free(ev);
    }
    // Lets the first n windows settle where the last writes put them, outside any timing, so
    // no measurement pays for a backlog the window manager still has from an earlier one.
    bool settle(std::size_t n, int phase) {
        bool settled = desktop->waitUntil(
            [&] {
                for (std::size_t i = 0; i < n; ++i) {
                    if (desktop->frameOfWindow(windows[i]) != target(i, phase))
                        return false;
                }
                return true;
            },
            2.0);
        for (std::size_t i = 0; !settled && i < n; ++i) {
            auto f = desktop->frameOfWindow(windows[i]);
            if (f == target(i, phase))
                continue;
            std::cerr << "window " << i << " at " << describe(f) << " not "
                      << describe(target(i, phase)) << "\n";
            break;
        }
        ax->frame(element(0));  // ends any expectation still pending
        drainRaw();
        return settled;
    }
};

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

bool World::start(std::string* error) {
    if (!server.start(error))
        return false;
    desktop = x11::X11Desktop::connect(server.display().c_str(), queue, error);
    if (!desktop)
        return false;
    ax = std::make_unique<AX>(desktop->accessibility(), log);
    client = ChildProcess::start({NESTORA_XCLIENT_PATH, "--count", "50"}, true, error);
    if (!client)
        return false;
    auto line = client->readLine(10);
    if (!line || line->rfind("READY", 0) != 0) {
        *error = "test client did not start";
        return false;
    }
    std::istringstream in(line->substr(5));
    for (std::uint32_t id; in >> id;)
        windows.push_back(id);
    bool managed = desktop->waitUntil(
        [&] {
            for (std::uint32_t w : windows) {
                if (!desktop->frameOfWindow(w))
                    return false;
            }
            return true;
        },
        10);
    if (!managed) {
        *error = "windows not managed";
        return false;
    }
    raw = xcb_connect(server.display().c_str(), nullptr);
    if (xcb_connection_has_error(raw)) {
        *error = "raw connection failed";
        return false;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(raw)).data->root;
    moveResize = intern(raw, "_NET_MOVERESIZE_WINDOW");
    xcb_atom_t extentsAtom = intern(raw, "_NET_FRAME_EXTENTS");
    std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(raw, root, XCB_CW_EVENT_MASK, &mask);
    for (std::uint32_t w : windows) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(raw, xcb_query_tree(raw, w), nullptr);
        frames.push_back(t ? t->parent : w);
        std::free(t);
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            raw, xcb_get_property(raw, 0, w, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        Rect e{};
        if (p && xcb_get_property_value_length(p) == 16) {
            auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(p));
            e = {static_cast<double>(v[0]), static_cast<double>(v[2]), static_cast<double>(v[1]),
                 static_cast<double>(v[3])};
        }
        std::free(p);
        extents.push_back(e);
    }
    return true;
}

World* world = nullptr;  // set once in main, before any benchmark runs

void BM_FrameReads50(benchmark::State& state) {
    World& w = *world;
    Pairs pairs;
    std::uint64_t trips = 0, reads = 0;
    for (auto _ : state) {
        std::uint64_t before = w.desktop->roundTrips();
        double t0 = seconds();
        for (std::size_t i = 0; i < w.windows.size(); ++i) {
            benchmark::DoNotOptimize(w.ax->frame(w.element(i)));
        }
        double t1 = seconds();
        trips += w.desktop->roundTrips() - before;
        reads += w.windows.size();
        for (std::uint32_t id : w.windows) {
            auto g = xcb_get_geometry(w.raw, id);
            auto t = xcb_translate_coordinates(w.raw, id, w.root, 0, 0);
            std::free(xcb_get_geometry_reply(w.raw, g, nullptr));
            std::free(xcb_translate_coordinates_reply(w.raw, t, nullptr));
        }
        double t2 = seconds();
        pairs.add(t1 - t0, t2 - t1);
        state.SetIterationTime(t1 - t0);
    }
    pairs.report(state);
    state.counters["round_trips_per_read"] =
        reads ? static_cast<double>(trips) / static_cast<double>(reads) : 0;
}
// Fixed iteration counts: with manual time, a minimum time would count only the candidate's
// microseconds and keep the window manager busy for minutes.
BENCHMARK(BM_FrameReads50)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_FastWrites(benchmark::State& state) {
    World& w = *world;
    auto n = static_cast<std::size_t>(state.range(0));
    Pairs pairs;
    int phase = 0;
    bool candidateFirst = true;
    std::uint64_t candidateBytes = 0, baselineBytes = 0;
    for (auto _ : state) {
        double c = 0, b = 0;
        // Which runs first alternates, so neither always meets cold caches after the settle.
        for (int turn = 0; turn < 2; ++turn) {
            ++phase;
            const std::uint64_t bytesBefore = bytesWritten();
            if ((turn == 0) == candidateFirst) {
                double t0 = seconds();
                {
                    // Fast writes are made inside a write burst, as following makes them.
                    WriteBurst burst(w.ax->platform());
                    for (std::size_t i = 0; i < n; ++i) {
                        w.ax->setFrameFast(w.element(i), w.target(i, phase));
                    }
                }
                w.desktop->flush();  // sends the burst, as the host's turn before blocking does
                c = seconds() - t0;
                candidateBytes += bytesWritten() - bytesBefore;
            } else {
                // The same requests that reach the server for a fast write: the size and the
                // position leave as one move-and-resize per window.
                double t0 = seconds();
                for (std::size_t i = 0; i < n; ++i) {
                    w.rawMoveResize(i, w.target(i, phase));
                }
                xcb_flush(w.raw);
                b = seconds() - t0;
                baselineBytes += bytesWritten() - bytesBefore;
            }
            // Each burst starts with the server and window manager idle: otherwise one side is
            // measured while they still work through the other's requests on the same cores.
            state.PauseTiming();
            bool settled = w.settle(n, phase);
            state.ResumeTiming();
            if (!settled) {
                state.SkipWithError("windows did not reach their targets");
                return;
            }
        }
        candidateFirst = !candidateFirst;
        pairs.add(c, b);
        state.SetIterationTime(c);
    }
    pairs.report(state);
    const double writes = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["bytes_per_window"] = static_cast<double>(candidateBytes) / writes;
    state.counters["baseline_bytes_per_window"] = static_cast<double>(baselineBytes) / writes;
}
BENCHMARK(BM_FastWrites)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

void BM_WriteThenRead(benchmark::State& state) {
    World& w = *world;
    Pairs pairs;
    int phase = 0;
    bool exact = true;
    for (auto _ : state) {
        ++phase;
        Rect t = w.target(0, phase);
        double t0 = seconds();
        w.ax->setFrame(w.element(0), t);
        auto read = w.ax->frame(w.element(0));
        double t1 = seconds();
        exact = exact && read == t;
        state.PauseTiming();
        bool settled = w.settle(1, phase);
        state.ResumeTiming();
        if (!settled) {
            state.SkipWithError("the window did not reach its target");
            return;
        }
        ++phase;
        w.drainRaw();
        Rect u = w.target(0, phase);
        double t2 = seconds();
        w.rawMoveResize(0, u);
        xcb_flush(w.raw);
        w.rawWaitConfigured(0, u);
        double t3 = seconds();
        pairs.add(t1 - t0, t3 - t2);
        state.SetIterationTime(t1 - t0);
        state.PauseTiming();
        settled = w.settle(1, phase);
        state.ResumeTiming();
        if (!settled) {
            state.SkipWithError("the window did not reach its target");
            return;
        }
    }
    pairs.report(state);
    state.counters["read_back_exact"] = exact ? 1 : 0;
}
BENCHMARK(BM_WriteThenRead)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_WriteOfNothingThenRead(benchmark::State& state) {
    World& w = *world;
    Pairs pairs;
    std::uint64_t trips = 0;
    auto current = w.ax->frame(w.element(1));
    if (!current) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state) {
        std::uint64_t before = w.desktop->roundTrips();
        double t0 = seconds();
        w.ax->setFrame(w.element(1), *current);
        benchmark::DoNotOptimize(w.ax->frame(w.element(1)));
        double t1 = seconds();
        trips += w.desktop->roundTrips() - before;
        std::free(xcb_get_input_focus_reply(w.raw, xcb_get_input_focus(w.raw), nullptr));
        double t2 = seconds();
        pairs.add(t1 - t0, t2 - t1);
        state.SetIterationTime(t1 - t0);
    }
    pairs.report(state);
    state.counters["round_trips"] = static_cast<double>(trips);
}
BENCHMARK(BM_WriteOfNothingThenRead)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    World w;
    std::string error;
    if (!w.start(&error)) {
        std::cerr << "bench_x11: " << error << "\n";
        return 1;
    }
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
