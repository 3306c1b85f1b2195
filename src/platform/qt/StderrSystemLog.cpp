// Lines go out with one write(2) each, so lines from several threads do not interleave.
#include "platform/qt/StderrSystemLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace nestora {

StderrSystemLog::StderrSystemLog(std::string processName) : processName_(std::move(processName)) {}

std::string StderrSystemLog::formatLine(std::string_view processName, long long unixMilliseconds,
                                        long pid, long tid, std::string_view message) {
    // Splits the milliseconds by integer division: 1700000000123 gives 1700000000 s and 123 ms.
    const std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
    const int millis = static_cast<int>(unixMilliseconds % 1000);
    std::tm local{};
    // localtime_r fills the caller's own tm, so threads logging at the same time do not share the
    // static buffer that localtime uses.
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    std::string line = stamp;
    line.append(processName);
    // The thread id comes from the gettid system call, the kernel's id for the thread, so lines
    // from different threads can be told apart.
    line += "[" + std::to_string(pid) + ":" + std::to_string(tid) + "] ";
    line.append(message);  // verbatim: a message is never a format
    // A newline is added only when missing, so a message already ending in "\n" is not followed by
    // a blank line.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    return line;
}

void StderrSystemLog::write(std::string_view message) {
    using namespace std::chrono;
    const long long ms =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::string line = formatLine(processName_, ms, static_cast<long>(getpid()),
                                        static_cast<long>(syscall(SYS_gettid)), message);
    const char* p = line.data();
    std::size_t left = line.size();
    // write may take fewer bytes than asked, so the loop advances past what was written and
    // retries on EINTR. Any other error drops the rest of the line silently.
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // nowhere left to report a failing log
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace nestora
