// File mirror of the trace log. Lines are queued under a lock and written by one thread, so the
// caller never blocks on the disk and the file keeps the order of the calls.
#include "diagnostics/DebugLog.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace nestora {

namespace {

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // write errors are not handled: the line is dropped
        done += static_cast<size_t>(n);
    }
}

}  // namespace

DebugLog::DebugLog(const UserDefaults& defaults, SystemLog& systemLog,
                   std::function<double()> wallClock)
    : defaults_(defaults),
      systemLog_(systemLog),
      wallClock_(wallClock ? std::move(wallClock) : std::function<double()>(systemNow)) {}

DebugLog::~DebugLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable())
        writer_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void DebugLog::setUpOnce() {
    std::call_once(once_, [this] {
        auto path = defaults_.stringForKey("NestoraLogFile");
        if (!path || path->empty())
            return;
        // Replace whatever was there, as a fresh empty file.
        fd_ = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    });
}

bool DebugLog::isOn() {
    setUpOnce();
    return fd_ >= 0;
}

void DebugLog::trace(const std::string& message) {
    systemLog_.write(message);
    if (!isOn())
        return;
    std::lock_guard lock(mutex_);
    if (!writer_.joinable())
        writer_ = std::thread([this] { writerLoop(); });
    pending_.push_back(message);
    wake_.notify_one();
}

void DebugLog::flush() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void DebugLog::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) {
            if (stopping_)
                return;
            continue;
        }
        std::string message = std::move(pending_.front());
        pending_.pop_front();
        writing_ = true;
        lock.unlock();
        // The timestamp is taken when the line is written, not when it was traced.
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%.3f ", wallClock_());
        writeAll(fd_, stamp + message + "\n");
        lock.lock();
        writing_ = false;
        if (pending_.empty())
            drained_.notify_all();
    }
}

}  // namespace nestora
