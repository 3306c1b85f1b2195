// The virtual main queue: ordering, cancellation, timers, blocking time and background jobs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/sim/VirtualMainQueue.h"

namespace nestora {
namespace {

// Each test gets a fresh queue and an empty record; the time recorded is elapsed(), the virtual
// seconds since the queue was made.
class VirtualMainQueueTest : public ::testing::Test {
  protected:
    // Records a label with the virtual time it ran at.
    std::function<void()> mark(std::string label) {
        // The lambda reads q.elapsed() when it runs, not when mark() is called, so each entry
        // shows the virtual time the item actually ran at.
        return [this, label] { ran.emplace_back(label, q.elapsed()); };
    }
    VirtualMainQueue q;
    std::vector<std::pair<std::string, double>> ran;
};

using Runs = std::vector<std::pair<std::string, double>>;

// Both async() and a negative delay count as due at 0, so they run first and in the order they
// were scheduled; the two 0.1 items also keep their scheduling order.
TEST_F(VirtualMainQueueTest, RunsDueItemsInTimeOrderWithTiesInSchedulingOrder) {
    q.after(0.3, mark("late"));
    q.after(0.1, mark("first-at-0.1"));
    q.async(mark("async"));
    q.after(0.1, mark("second-at-0.1"));
    q.after(-5, mark("negative-is-now"));
    EXPECT_TRUE(ran.empty()) << "nothing runs before the clock is moved";

    // advance(0.2) runs everything due at or before 0.2, each at its own due time, so "late" at
    // 0.3 stays queued and the clock ends at exactly 0.2.
    q.advance(0.2);
    EXPECT_EQ(
        ran,
        (Runs{
            {"async", 0}, {"negative-is-now", 0}, {"first-at-0.1", 0.1}, {"second-at-0.1", 0.1}}));
    EXPECT_DOUBLE_EQ(q.elapsed(), 0.2);
    q.advance(0.1);
    EXPECT_EQ(ran.back(), (std::pair<std::string, double>{"late", 0.3}));
    // now() and mediaTime() are their fixed epochs plus elapsed(), so all three clocks move
    // together.
    EXPECT_DOUBLE_EQ(q.now(), VirtualMainQueue::wallEpoch + 0.3);
    EXPECT_DOUBLE_EQ(q.mediaTime(), VirtualMainQueue::mediaEpoch + 0.3);
}

TEST_F(VirtualMainQueueTest, CancelledItemsNeverRunEvenWhenCancelledByAnEarlierItem) {
    auto late = q.after(0.5, mark("late"));
    // This item cancels the 0.5 item while the same advance is running, so cancellation must be
    // checked when an item comes due, not only when it was queued.
    q.after(0.2, [&] { late->cancel(); });
    auto cancelledNow = q.after(0.1, mark("cancelled-now"));
    cancelledNow->cancel();
    // Three items were scheduled and one was cancelled at once, so only 2 are pending.
    EXPECT_EQ(q.pendingCount(), 2);

    q.advance(1);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(late->isCancelled());
    EXPECT_EQ(q.pendingCount(), 0);
}

TEST_F(VirtualMainQueueTest, RepeatingTimerFiresAtEveryPeriodUntilInvalidated) {
    std::shared_ptr<RepeatingTimer> timer;
    int fires = 0;
    timer = q.repeating(1.0, [&] {
        ran.emplace_back("tick", q.elapsed());
        if (++fires == 4)
            timer->invalidate();  // from inside its own callback
    });
    // Ticks fall at 1, 2 and 3 inside 3.5, so the fourth tick, which invalidates the timer, has
    // not happened yet.
    q.advance(3.5);
    EXPECT_EQ(ran, (Runs{{"tick", 1}, {"tick", 2}, {"tick", 3}}));
    EXPECT_TRUE(timer->isValid());
    // The fourth tick at 4 invalidates the timer, so the ticks that would fall at 5 to 13 never
    // run.
    q.advance(10);
    EXPECT_EQ(fires, 4);
    EXPECT_FALSE(timer->isValid());

    // A zero period must not spin forever inside one advance.
    int fast = 0;
    // The bounds below allow 99 or 100 runs in 0.01 s, which means an effective period of about
    // 0.0001 s (0.01 / 100).
    auto spinner = q.repeating(0, [&] { ++fast; });
    q.advance(0.01);
    spinner->invalidate();
    // 100 periods fit; the last may fall just past the span by rounding.
    EXPECT_GE(fast, 99);
    EXPECT_LE(fast, 100);
}

TEST_F(VirtualMainQueueTest, ItemsScheduledByRunningItemsRunWhenDueInsideTheSpan) {
    // Binary fractions, so sums of delays compare exactly.
    q.after(0.125, [&] {
        // Delays set inside a running item count from that item's time: 0.125 + 0.0625 = 0.1875,
        // which is still inside the 0.25 span.
        q.after(0.0625, mark("inner"));
        // The async item runs at 0.125 within the same span, before "outer" at 0.15625.
        q.async(mark("inner-async"));
        q.after(0.5, mark("inner-late"));
    });
    q.after(0.15625, mark("outer"));
    q.advance(0.25);
    EXPECT_EQ(ran, (Runs{{"inner-async", 0.125}, {"outer", 0.15625}, {"inner", 0.1875}}));
    // "inner-late" is due at 0.125 + 0.5 = 0.625, past the first span, so it runs during the
    // advance to 0.75.
    q.advance(0.5);
    EXPECT_EQ(ran.back(), (std::pair<std::string, double>{"inner-late", 0.625}));
}

TEST_F(VirtualMainQueueTest, BlockedTimeMovesClocksAndWorldEventsButNoMainItem) {
    q.after(0.1, mark("main-0.1"));
    q.atWorldTime(0.2, mark("world-0.2"));
    q.after(0.3, mark("main-0.3"));
    q.atWorldTime(0.9, mark("world-0.9"));

    // Blocking moves the clock to 0.5 and runs world events that fall due, but no main items.
    q.block(0.5);
    EXPECT_EQ(ran, (Runs{{"world-0.2", 0.2}}));
    EXPECT_DOUBLE_EQ(q.now(), VirtualMainQueue::wallEpoch + 0.5);

    // Overdue items run at the next turn, in their order, without moving the clock back.
    q.runPending();
    EXPECT_EQ(ran, (Runs{{"world-0.2", 0.2}, {"main-0.1", 0.5}, {"main-0.3", 0.5}}));
    // This takes the clock from 0.5 to 0.9, which reaches the second world event.
    q.advance(0.4);
    EXPECT_EQ(ran.back(), (std::pair<std::string, double>{"world-0.9", 0.9}));
}

TEST_F(VirtualMainQueueTest, BackgroundWorkRunsAfterTheCallerAndHandsBackLater) {
    q.setBackgroundDuration(0.5);
    q.background(mark("work"), mark("then"));
    EXPECT_TRUE(ran.empty()) << "the caller carries on before the work starts";
    // The work runs at the next turn at time 0; "then" is scheduled the background duration later,
    // at 0.5.
    q.runPending();
    EXPECT_EQ(ran, (Runs{{"work", 0}}));
    // At 0.49 the 0.5 hand-back is not yet due.
    q.advance(0.49);
    EXPECT_EQ(ran.size(), 1u);
    q.advance(0.01);
    EXPECT_EQ(ran, (Runs{{"work", 0}, {"then", 0.5}}));
}

}  // namespace
}  // namespace nestora
