// The window operations over the simulated desktop: what each failure yields and which failures
// leave a line in the system log.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/SimDesktop.h"
#include "windowcontrol/AX.h"
#include "windowcontrol/WindowLookup.h"

namespace nestora {
namespace {

class AXOperations : public ::testing::Test {
  protected:
    int linesStartingWith(const std::string& prefix) const {
        // rfind(prefix, 0) == 0 is the starts-with test: it only looks for the prefix at position
        // 0.
        const auto& lines = sim.logLines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    SimDesktop sim;
    // Members are built in declaration order, so sim already exists when ax and app take
    // references to it.
    AX ax{sim, sim};
    SimApp& app = sim.addApp({.name = "Notes"});
};

TEST_F(AXOperations, WindowListFailuresGiveAnEmptyListAndOneLinePerCall) {
    SimApp& silent = sim.addApp({.name = "Silent"});
    SimApp& stuck = sim.addApp({.name = "Stuck"});
    // cannotComplete shows up in the log below as err=-25204.
    stuck.readErrors["AXWindows"] = axerr::cannotComplete;

    EXPECT_TRUE(ax.windows(silent.pid()).empty());
    EXPECT_TRUE(ax.windows(silent.pid()).empty());
    EXPECT_TRUE(ax.windows(stuck.pid()).empty());
    // Two calls on the same app give two lines: failures are logged once per call, never merged.
    EXPECT_EQ(linesStartingWith("AX windows(pid:" + std::to_string(silent.pid()) + ") failed err="),
              2);
    EXPECT_EQ(
        linesStartingWith("AX windows(pid:" + std::to_string(stuck.pid()) + ") failed err=-25204"),
        1);
}

TEST_F(AXOperations, StandardWindowsAreStandardSubrolesOrMinimized) {
    AXElement standard = sim.addWindow(app, {.title = "standard"});
    AXElement minimizedDialog =
        sim.addWindow(app, {.title = "min dialog", .subrole = "AXDialog", .minimized = true});
    sim.addWindow(app, {.title = "dialog", .subrole = "AXDialog"});
    sim.addWindow(app, {.title = "no subrole", .subrole = std::nullopt});
    AXElementList listed = ax.standardWindows(app.pid());
    // Of the four windows, only the default-subrole one and the minimized dialog count. A
    // minimized window is kept whatever its subrole, while a visible dialog or a window with no
    // subrole is dropped.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), standard) != listed.end());
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), minimizedDialog) != listed.end());
}

TEST_F(AXOperations, FrameNeedsBothReads) {
    AXElement w = sim.addWindow(app, {.frame = {10, 20, 300, 200}});
    EXPECT_EQ(ax.frame(w), (Rect{10, 20, 300, 200}));
    sim.window(w).readErrors["AXSize"] = axerr::cannotComplete;
    EXPECT_EQ(ax.frame(w), std::nullopt);
    sim.window(w).readErrors.clear();
    sim.window(w).readErrors["AXPosition"] = axerr::failure;
    sim.resetCalls();
    EXPECT_EQ(ax.frame(w), std::nullopt);
    // The position is read first, and its failure ends the read before the size is ever requested.
    EXPECT_EQ(sim.calls("copyAttribute:AXSize"), 0) << "size is read only after the position";
}

TEST_F(AXOperations, SetFrameWritesSizePositionSizeAndLogsAllThreeErrors) {
    AXElement w = sim.addWindow(app, {.frame = {0, 30, 400, 300}});
    EXPECT_TRUE(ax.setFrame(w, {50, 60, 700, 500}));
    EXPECT_EQ(ax.frame(w), (Rect{50, 60, 700, 500}));
    EXPECT_EQ(linesStartingWith("AX setFrame"), 0);

    sim.window(w).writeErrors["AXPosition"] = axerr::cannotComplete;
    const size_t before = sim.axWrites().size();
    EXPECT_FALSE(ax.setFrame(w, {80, 90, 600, 400}));
    std::vector<std::string> order;
    for (size_t i = before; i < sim.axWrites().size(); ++i)
        order.push_back(sim.axWrites()[i].attribute);
    // The writes go size, position, size, and the second size write happens even though the
    // position write failed between them.
    EXPECT_EQ(order, (std::vector<std::string>{"AXSize", "AXPosition", "AXSize"}));
    EXPECT_EQ(sim.window(w).frame.size(), (Size{600, 400})) << "the size writes still happen";
    // The log line carries the target rectangle and all three error codes in write order, with 0
    // for each success.
    EXPECT_EQ(linesStartingWith("AX setFrame target=(80.0, 90.0, 600.0, 400.0) errs=(0,-25204,0)"),
              1);

    // The fast variant neither reads back nor logs.
    EXPECT_FALSE(ax.setFrameFast(w, {1, 2, 500, 300}));
    // setFrameFast fails because the position error is still set. The count staying at 1 shows
    // that failure added no line.
    EXPECT_EQ(linesStartingWith("AX setFrame"), 1);
}

TEST_F(AXOperations, ReadsTurnFailuresIntoPlainValues) {
    AXElement w = sim.addWindow(app, {.title = "100% done"});
    EXPECT_EQ(ax.title(w), "100% done");
    EXPECT_FALSE(ax.isMinimized(w));
    sim.window(w).readErrors["AXTitle"] = axerr::noValue;
    sim.window(w).readErrors["AXFullScreen"] = axerr::attributeUnsupported;
    // A failed title read yields an empty string, and an unsupported full-screen read yields
    // false, instead of an error.
    EXPECT_EQ(ax.title(w), "");
    EXPECT_FALSE(ax.isFullScreen(w));
    // Diagnostic descriptions keep the code: noValue appears as err(-25212).
    EXPECT_EQ(ax.describeAttribute("AXTitle", w), "err(-25212)");
    EXPECT_EQ(ax.describeSettable("AXSize", w), "1");
    EXPECT_TRUE(ax.isAlive(w));
    sim.closeWindow(w);
    // Closing is delivered through the simulated queue, so the element stays alive until the
    // pending work runs.
    sim.queue().runPending();
    EXPECT_FALSE(ax.isAlive(w));
    EXPECT_EQ(ax.frame(w), std::nullopt);
}

TEST_F(AXOperations, FailedWritesAndActionsLogTheirCodes) {
    AXElement w = sim.addWindow(app, {});
    // Three different failures on one window. Each must log its own line with its own code.
    sim.window(w).actionErrors["AXRaise"] = axerr::cannotComplete;
    sim.window(w).writeErrors["AXFullScreen"] = axerr::attributeUnsupported;
    sim.window(w).writeErrors["AXPosition"] = axerr::illegalArgument;
    EXPECT_FALSE(ax.raise(w));
    EXPECT_FALSE(ax.setFullScreen(w, true));
    EXPECT_FALSE(ax.setPosition(w, {5, 5}));
    EXPECT_EQ(linesStartingWith("AX raise failed err=-25204"), 1);
    EXPECT_EQ(linesStartingWith("AX setFullScreen(true) failed err=-25205"), 1);
    EXPECT_EQ(linesStartingWith("AX setPosition failed err=-25201"), 1);
}

// A window list whose entries are whatever a test says, including malformed ones.
struct ListedWindows : WindowServer {
    std::vector<WindowInfo> entries;
    uint32_t lastOptions = 0;
    // The options passed in are recorded, so tests can check which list request was made.
    std::optional<std::vector<WindowInfo>> windowList(uint32_t options) override {
        lastOptions = options;
        // The entries are returned as they are, malformed ones included. This stub never returns
        // an empty optional.
        return entries;
    }
};

WindowInfo entry(std::int64_t number, std::int64_t pid, Rect bounds, std::int64_t layer = 0) {
    WindowInfo w;
    w.number = number;
    w.ownerPid = pid;
    w.bounds = bounds;
    w.layer = layer;
    // Every entry is on screen, so only number, pid, bounds and layer vary between cases.
    w.onScreen = true;
    return w;
}

TEST(FindWindowNumber, SkipsMalformedEntriesAndTracksTheZezazizer) {
    const Rect frame{100, 100, 800, 600};
    const uint32_t self = 7;
    struct Case {
        const char* name;
        std::vector<WindowInfo> list;
        std::optional<WindowLookup> expected;
    };
    WindowInfo noLayer = entry(11, 42, frame);
    // An entry with no layer value at all is rejected, just like one on layer 3.
    noLayer.layer.reset();
    // The flag in a result is true only when window 7 (passed as self) appears ahead of the match.
    // The bounds tolerance is 2.0 per edge inclusive, so 102 against 100 matches but 102.01 does
    // not.
    std::vector<Case> cases = {
        {"match", {entry(11, 42, frame)}, WindowLookup{11, false}},
        {"zezazizer in front",
         {entry(self, 1, frame), entry(11, 42, frame)},
         WindowLookup{11, true}},
        {"zezazizer behind",
         {entry(11, 42, frame), entry(self, 1, frame)},
         WindowLookup{11, false}},
        {"front match wins", {entry(12, 42, frame), entry(11, 42, frame)}, WindowLookup{12, false}},
        {"other layer", {entry(11, 42, frame, 3)}, std::nullopt},
        {"no layer", {noLayer}, std::nullopt},
        {"other pid", {entry(11, 43, frame)}, std::nullopt},
        {"negative number", {entry(-5, 42, frame)}, std::nullopt},
        {"number over 32 bits", {entry(1LL << 33, 42, frame)}, std::nullopt},
        {"exactly 2.0 off", {entry(11, 42, {102, 98, 802, 598})}, WindowLookup{11, false}},
        {"2.01 off", {entry(11, 42, {102.01, 100, 800, 600})}, std::nullopt},
    };
    for (const auto& c : cases) {
        ListedWindows server;
        server.entries = c.list;
        EXPECT_EQ(findWindowNumber(server, 42, frame, self), c.expected) << c.name;
        // Every lookup must make the list request with the same options value, 17.
        EXPECT_EQ(server.lastOptions, 17u);
    }
}

}  // namespace
}  // namespace nestora
