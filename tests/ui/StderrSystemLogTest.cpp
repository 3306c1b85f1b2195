// The system log line: NSLog's stamp, then the message exactly as given.
#include "platform/qt/StderrSystemLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

namespace nestora {
namespace {

// Everything written to standard error while `write` runs.
template <typename F>
std::string captureStderr(F write) {
    // The pipe's write end stands in for file descriptor 2 while `write` runs, and the read end
    // collects everything sent there.
    int fds[2];
    if (pipe(fds) != 0)
        return "<no pipe>";
    // A duplicate of the real standard error is kept so it can be put back once `write` returns.
    const int saved = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    // The test's own copy of the write end is closed at once, so after stderr is restored no write
    // end stays open and the read loop below ends at end of file.
    close(fds[1]);
    write();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string out;
    char buf[4096];
    ssize_t n;
    // The pipe is read only after `write` has finished, so the captured text must fit in the
    // pipe's buffer.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    return out;
}

TEST(StderrSystemLog, WritesOneStampedLineWithTheMessageVerbatim) {
    // Printf directives, a bare percent sign and a literal backslash-n must all come out
    // unexpanded, as the regex checks.
    const std::string message = "AX raise failed err=%d 100% %s %n \\n [x]";
    StderrSystemLog log;
    const std::string out = captureStderr([&] { log.write(message); });
    // The pattern is the date, the time with milliseconds, the name, then this process's id and a
    // second number in brackets, a space, the message and one newline.
    const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} nestora\[)" +
                          std::to_string(getpid()) + R"(:\d+\] (.*)\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m, line)) << out;
    EXPECT_EQ(m[1].str(), message);
}

TEST(StderrSystemLog, FormatsTheStampLikeNSLog) {
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    // UTC fixes the expected clock strings; tzset makes the C time functions pick up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    // Example: 1700000000123 ms is 1700000000 s, which is 2023-11-14 22:13:20 UTC, and the
    // remainder gives .123. A message that already ends in a newline gets no second one. Zero time
    // with an empty message still gives a stamp, a space and a newline.
    const struct {
        long long ms;
        std::string message;
        std::string expected;
    } cases[] = {
        {1700000000123, "hello %s", "2023-11-14 22:13:20.123 nestora[42:43] hello %s\n"},
        {1700000000005, "ends in newline\n",
         "2023-11-14 22:13:20.005 nestora[42:43] ends in newline\n"},
        {0, "", "1970-01-01 00:00:00.000 nestora[42:43] \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StderrSystemLog::formatLine("nestora", c.ms, 42, 43, c.message), c.expected);
    // TZ is restored as it was found, or unset if it was absent, so later tests see the original
    // zone.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace nestora
