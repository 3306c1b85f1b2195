// The trace log and its file mirror.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "diagnostics/DebugLog.h"

namespace nestora {
namespace {

namespace fs = std::filesystem;

// Keeps every message sent to the system log as one string, so tests can compare the exact lines
// that arrived there.
struct LinesLog : SystemLog {
    std::vector<std::string> lines;
    void write(std::string_view m) override { lines.emplace_back(m); }
};

class DebugLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory name joins the process id and the test name, so separate tests and
        // concurrent runs use different directories; it is removed first so leftovers from an
        // earlier run cannot break the fs::is_empty check.
        dir = fs::temp_directory_path() /
              ("nestora-debuglog-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // getline drops each newline, and a file that does not exist gives an empty vector because the
    // stream fails to open.
    static std::vector<std::string> fileLines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    fs::path dir;
    LinesLog system;
    // Backed by an empty in-memory store, so no key exists until a test sets it.
    UserDefaults defaults{std::make_shared<MemoryDefaultsStore>()};
};

// No NestoraLogFile key is set, so the log has no file and isOn reports false, yet the %@
// directives are still filled in on the system-log line.
TEST_F(DebugLogTest, WithoutAFileEveryLineGoesToTheSystemLogOnly) {
    DebugLog log(defaults, system);
    log("PIN [%@] app=%@", "layout", "Notes");
    EXPECT_FALSE(log.isOn());
    EXPECT_EQ(system.lines, std::vector<std::string>{"PIN [layout] app=Notes"});
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(DebugLogTest, FileHoldsTracedLinesInCallOrderWithTimestamps) {
    const fs::path file = dir / "trace.log";
    defaults.setString("NestoraLogFile", file.string());
    double clock = 1700000000.0;
    {
        // Each clock read returns 1.5 ms more than the previous one; the regex below checks only
        // the shape of the stamp (digits, a point, three decimals), not its value.
        DebugLog log(defaults, system, [&clock] { return clock += 0.0015; });
        for (int i = 0; i < 200; ++i)
            log("RESTORE line %d", i);
        // system() writes to the system log only, so it becomes the 201st system line and adds no
        // line to the file.
        log.system("AX raise failed err=%d", -25202);
        // Flushed before the log is destroyed at the end of the scope; the file is read only after
        // that.
        log.flush();
    }
    auto lines = fileLines(file);
    ASSERT_EQ(lines.size(), 200u);
    const std::regex stamped(R"(^\d+\.\d{3} RESTORE line (\d+)$)");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, stamped)) << lines[i];
        // The captured number must equal the line's position, which proves the file keeps call
        // order.
        EXPECT_EQ(std::stoul(m[1]), i);
    }
    // The system-log-only line is in the system log and nowhere else.
    EXPECT_EQ(system.lines.size(), 201u);
    EXPECT_EQ(system.lines.back(), "AX raise failed err=-25202");
}

TEST_F(DebugLogTest, ExistingFileIsEmptiedByTheFirstTracedLineNotBefore) {
    const fs::path file = dir / "old.log";
    std::ofstream(file) << "from the last run\n";
    defaults.setString("NestoraLogFile", file.string());
    DebugLog log(defaults, system);
    // Constructing the log leaves the old contents in place; the file is emptied only when the
    // first traced line is written.
    EXPECT_EQ(fileLines(file), std::vector<std::string>{"from the last run"});
    log("GROW by %@", Size{120, 128});
    log.flush();
    auto lines = fileLines(file);
    ASSERT_EQ(lines.size(), 1u);
    // After the stamp, the Size is rendered with one decimal for each number.
    EXPECT_NE(lines[0].find(" GROW by (120.0, 128.0)"), std::string::npos) << lines[0];
}

TEST_F(DebugLogTest, PercentSignsInArgumentsAreWrittenVerbatim) {
    const fs::path file = dir / "pct.log";
    defaults.setString("NestoraLogFile", file.string());
    DebugLog log(defaults, system);
    // The title holds several directives and a lone %; passed as an argument it must be copied as
    // it is, not expanded again.
    const std::string title = "100% done %@ %d %s %n";
    log("PIN [%@] title=%@", "layout", title);
    log.flush();
    EXPECT_EQ(system.lines.at(0), "PIN [layout] title=" + title);
    auto lines = fileLines(file);
    ASSERT_EQ(lines.size(), 1u);
    // Cutting up to the first space removes the timestamp.
    EXPECT_EQ(lines[0].substr(lines[0].find(' ') + 1), "PIN [layout] title=" + title);
}

TEST_F(DebugLogTest, UnwritablePathFallsBackToTheSystemLog) {
    // The cases are a file in a directory that does not exist, the test directory itself, and an
    // empty path; each must leave isOn false and put the line in the system log once.
    for (std::string path :
         {(dir / "missing-dir" / "x.log").string(), dir.string(), std::string()}) {
        defaults.setString("NestoraLogFile", path);
        system.lines.clear();
        DebugLog log(defaults, system);
        log("FULLSCREEN exited, zezazizer=%@", Rect{0, 0, 900, 620});
        EXPECT_FALSE(log.isOn()) << path;
        EXPECT_EQ(system.lines.size(), 1u) << path;
    }
}

TEST_F(DebugLogTest, ThePathIsReadOnceAtFirstUse) {
    const fs::path first = dir / "first.log";
    defaults.setString("NestoraLogFile", first.string());
    DebugLog log(defaults, system);
    EXPECT_TRUE(log.isOn());
    // isOn above already read the path, so changing the key afterwards does not redirect the log
    // and second.log is never created.
    defaults.setString("NestoraLogFile", (dir / "second.log").string());
    log("ORDER one");
    log.flush();
    EXPECT_EQ(fileLines(first).size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "second.log"));
}

}  // namespace
}  // namespace nestora
