// The system log: one line per message on standard error, stamped the way NSLog stamps them.
#pragma once

#include <string>
#include <string_view>

#include "platform/SystemLog.h"

namespace nestora {

class StderrSystemLog : public SystemLog {
  public:
    explicit StderrSystemLog(std::string processName = "nestora");

    // "YYYY-MM-DD HH:MM:SS.mmm name[pid:tid] message", local time, with a newline added unless
    // the message already ends in one.
    void write(std::string_view message) override;

    // The line for a given moment, process and thread; write() fills in the current ones.
    static std::string formatLine(std::string_view processName, long long unixMilliseconds,
                                  long pid, long tid, std::string_view message);

  private:
    std::string processName_;
};

}  // namespace nestora
