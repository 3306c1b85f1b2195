// The main queue: deferred and delayed work, repeating timers, clocks, and the one kind of
// background job the program runs. Everything scheduled here runs on the main thread.
#pragma once

#include <functional>
#include <memory>

namespace nestora {

// A delayed block that can be cancelled before it runs; a cancelled item never runs.
class WorkItem {
  public:
    virtual ~WorkItem() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

// A repeating timer; invalidating it stops it for good.
class RepeatingTimer {
  public:
    virtual ~RepeatingTimer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

class MainQueue {
  public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> fn) = 0;
    virtual std::shared_ptr<WorkItem> after(double seconds, std::function<void()> fn) = 0;
    virtual std::shared_ptr<RepeatingTimer> repeating(double seconds, std::function<void()> fn) = 0;
    // Monotonic seconds (for throttling), and wall-clock seconds since 1970 (for deadlines that
    // must count real time passing while the main thread is blocked).
    virtual double mediaTime() = 0;
    virtual double now() = 0;
    // Runs work off the main thread, then thenOnMain on the main queue.
    virtual void background(std::function<void()> work, std::function<void()> thenOnMain) = 0;
};

}  // namespace nestora
