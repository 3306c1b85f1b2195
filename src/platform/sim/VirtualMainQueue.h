// The main queue on a virtual clock: nothing runs and no time passes until a test says so, so
// every delay, timer and deadline of the logic can be checked exactly and without sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/MainQueue.h"

namespace nestora {

class VirtualMainQueue final : public MainQueue {
  public:
    // now() = wallEpoch + elapsed; mediaTime() = mediaEpoch + elapsed. Two different bases, so
    // code that mixes the two clocks up gets numbers that are plainly wrong.
    static constexpr double wallEpoch = 1'700'000'000.0;
    static constexpr double mediaEpoch = 5'000.0;
    // Repeating timers faster than this are run at this period instead of spinning forever.
    static constexpr double minimumPeriod = 0.0001;

    VirtualMainQueue() = default;
    VirtualMainQueue(const VirtualMainQueue&) = delete;
    VirtualMainQueue& operator=(const VirtualMainQueue&) = delete;

    // MainQueue
    void async(std::function<void()> fn) override;
    std::shared_ptr<WorkItem> after(double seconds, std::function<void()> fn) override;
    std::shared_ptr<RepeatingTimer> repeating(double seconds, std::function<void()> fn) override;
    double mediaTime() override { return mediaEpoch + elapsed_; }
    double now() override { return wallEpoch + elapsed_; }
    // The work runs on the next turn of the queue (never inside this call, so the caller carries
    // on first, as with a real thread); thenOnMain is queued backgroundDuration() after the work
    // has run. Both run on the test's thread, so nothing here needs a lock.
    void background(std::function<void()> work, std::function<void()> thenOnMain) override;

    // Moves the clock forward by seconds (negative counts as 0), running every item that falls
    // due on the way, in time order, ties in scheduling order; items scheduled by running items
    // are honoured when they fall due inside the span. Items that are already overdue run first.
    void advance(double seconds);
    // advance(0): runs what is queued for the current moment, including async items.
    void runPending() { advance(0); }
    // Time that passes while the main thread is blocked (another application taking its time to
    // answer): the clocks move and world events run, but no main-queue item does; overdue items
    // run at the next advance().
    void block(double seconds);

    // Something another process does at a moment (a window closes, an application quits, a
    // full-screen exit completes). Runs in time order with main-queue items during advance(),
    // and also during block(). The returned item can cancel it.
    std::shared_ptr<WorkItem> atWorldTime(double seconds, std::function<void()> fn);

    // How long a background job's work takes before its main-queue part is queued.
    void setBackgroundDuration(double seconds) { backgroundDuration_ = seconds < 0 ? 0 : seconds; }
    double backgroundDuration() const { return backgroundDuration_; }

    double elapsed() const { return elapsed_; }
    // Main-queue items (not world events) that are scheduled and not cancelled; a repeating
    // timer counts as one.
    int pendingCount() const;

  private:
    struct Item;
    struct Key {
        double time;
        std::uint64_t seq;
        friend bool operator<(const Key& a, const Key& b) {
            return a.time < b.time || (a.time == b.time && a.seq < b.seq);
        }
    };

    std::shared_ptr<Item> schedule(double at, std::function<void()> fn, bool world, double period);
    // Runs items due up to target (only world events when worldOnly), then sets the clock there.
    void runUntil(double target, bool worldOnly);

    std::map<Key, std::shared_ptr<Item>> items_;
    std::uint64_t nextSeq_ = 0;
    double elapsed_ = 0;
    double backgroundDuration_ = 0;
};

}  // namespace nestora
