// The trace log: every line to the system log and, when "NestoraLogFile" names a file, also to
// that file with a timestamp, written in call order by one serial writer thread. The file is set
// up once, at the first use, and emptied then (not at launch).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "diagnostics/Format.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

namespace nestora {

class DebugLog {
  public:
    // wallClock gives seconds since 1970 at the moment a line is written to the file.
    DebugLog(const UserDefaults& defaults, SystemLog& systemLog,
             std::function<double()> wallClock = nullptr);
    ~DebugLog();  // drains the writer: every traced line reaches the file
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // A traced line: system log always, file when on.
    template <typename... Args>
    void operator()(Fmt fmt, const Args&... args) {
        trace(format(fmt, args...));
    }
    void trace(const std::string& message);

    // A line for the system log alone (AX failures, snapshots, audit).
    template <typename... Args>
    void system(Fmt fmt, const Args&... args) {
        systemLog_.write(format(fmt, args...));
    }

    // True when the file is open. The first call sets the file up; gated lines ask this first
    // and skip their formatting entirely when it is false.
    bool isOn();

    // Blocks until every line queued so far is in the file (tests and shutdown).
    void flush();

  private:
    void setUpOnce();
    void writerLoop();

    const UserDefaults& defaults_;
    SystemLog& systemLog_;
    std::function<double()> wallClock_;

    std::once_flag once_;
    int fd_ = -1;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<std::string> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace nestora
