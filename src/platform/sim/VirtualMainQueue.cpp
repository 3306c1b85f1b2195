// The virtual main queue: an ordered set of (time, sequence) keys, drained by advance().
#include "platform/sim/VirtualMainQueue.h"

#include <utility>

namespace nestora {

namespace {

// NaN and negative delays count as "now", as dispatch does with a time in the past.
double delayOf(double seconds) {
    return seconds > 0 ? seconds : 0;
}

}  // namespace

// Shared between the queue's map and every handle given out for it. Cancelling only sets the flag,
// and the entry is dropped unrun when runUntil reaches it. world marks an atWorldTime event, which
// block() runs and pendingCount() skips.
struct VirtualMainQueue::Item {
    std::function<void()> fn;
    bool world = false;
    double period = 0;  // > 0 for a repeating timer
    bool cancelled = false;
};

namespace {

// The handle holds its own share of the item, so cancel() can still be called after the queue has
// run and erased a one-shot item; by then it has no effect.
template <class ItemT>
class VirtualWorkItem final : public WorkItem {
  public:
    explicit VirtualWorkItem(std::shared_ptr<ItemT> item) : item_(std::move(item)) {}
    void cancel() override { item_->cancelled = true; }
    bool isCancelled() const override { return item_->cancelled; }

  private:
    std::shared_ptr<ItemT> item_;
};

template <class ItemT>
class VirtualTimer final : public RepeatingTimer {
  public:
    explicit VirtualTimer(std::shared_ptr<ItemT> item) : item_(std::move(item)) {}
    void invalidate() override { item_->cancelled = true; }
    bool isValid() const override { return !item_->cancelled; }

  private:
    std::shared_ptr<ItemT> item_;
};

}  // namespace

// nextSeq_ only grows, so items due at the same time run in the order they were scheduled.
std::shared_ptr<VirtualMainQueue::Item> VirtualMainQueue::schedule(double at,
                                                                   std::function<void()> fn,
                                                                   bool world, double period) {
    auto item = std::make_shared<Item>();
    item->fn = std::move(fn);
    item->world = world;
    item->period = period;
    items_.emplace(Key{at, nextSeq_++}, item);
    return item;
}

// Due at the current time, so it runs at the next advance() or runPending(), after anything
// already queued for this moment, never inside this call.
void VirtualMainQueue::async(std::function<void()> fn) {
    schedule(elapsed_, std::move(fn), false, 0);
}

std::shared_ptr<WorkItem> VirtualMainQueue::after(double seconds, std::function<void()> fn) {
    return std::make_shared<VirtualWorkItem<Item>>(
        schedule(elapsed_ + delayOf(seconds), std::move(fn), false, 0));
}

std::shared_ptr<RepeatingTimer> VirtualMainQueue::repeating(double seconds,
                                                            std::function<void()> fn) {
    // A request below minimumPeriod is raised to it: repeating(0) runs every 0.0001 virtual
    // seconds, 10,000 times in advance(1). The first run is one period from now, not now.
    double period = seconds > minimumPeriod ? seconds : minimumPeriod;
    return std::make_shared<VirtualTimer<Item>>(
        schedule(elapsed_ + period, std::move(fn), false, period));
}

std::shared_ptr<WorkItem> VirtualMainQueue::atWorldTime(double seconds, std::function<void()> fn) {
    return std::make_shared<VirtualWorkItem<Item>>(
        schedule(elapsed_ + delayOf(seconds), std::move(fn), true, 0));
}

void VirtualMainQueue::background(std::function<void()> work, std::function<void()> thenOnMain) {
    // The work runs in a turn of its own, and only then is the continuation queued,
    // backgroundDuration_ after the moment the work ran. With a duration of 0.5 and work run at
    // elapsed 2, thenOnMain falls due at 2.5.
    async([this, work = std::move(work), then = std::move(thenOnMain)]() mutable {
        if (work)
            work();
        if (then)
            after(backgroundDuration_, std::move(then));
    });
}

void VirtualMainQueue::advance(double seconds) {
    runUntil(elapsed_ + delayOf(seconds), false);
}

void VirtualMainQueue::block(double seconds) {
    runUntil(elapsed_ + delayOf(seconds), true);
}

void VirtualMainQueue::runUntil(double target, bool worldOnly) {
    // Starts from the front each round because a running item may have scheduled something earlier
    // than the next key, and the map is the only order.
    for (;;) {
        auto it = items_.begin();
        if (worldOnly) {
            while (it != items_.end() && !it->second->world)
                ++it;
        }
        if (it == items_.end() || it->first.time > target)
            break;
        double at = it->first.time;
        std::shared_ptr<Item> item = it->second;
        // Erased before running, so the function may schedule or cancel freely without
        // invalidating the iterator.
        items_.erase(it);
        if (item->cancelled)
            continue;
        // An overdue item (left behind by block()) must not move the clock backwards.
        if (at > elapsed_)
            elapsed_ = at;
        if (item->period > 0) {
            // Rescheduled before running, so a timer that invalidates itself stops for good and
            // one that runs long still keeps its cadence.
            items_.emplace(Key{at + item->period, nextSeq_++}, item);
        }
        item->fn();
    }
    // The clock ends at target even when nothing ran, so after(3) followed by advance(2) leaves
    // the item pending with elapsed at 2.
    if (target > elapsed_)
        elapsed_ = target;
}

int VirtualMainQueue::pendingCount() const {
    // World events are left out, and so is a cancelled item still waiting in the map.
    int n = 0;
    for (const auto& [key, item] : items_) {
        if (!item->world && !item->cancelled)
            ++n;
    }
    return n;
}

}  // namespace nestora
