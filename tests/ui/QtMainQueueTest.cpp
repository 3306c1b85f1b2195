// The main queue on a real Qt event loop: order of deferred and delayed work, cancelling,
// repeating timers, background jobs, and a queue that goes away with work still pending.
#include "platform/qt/QtMainQueue.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "UiTestSupport.h"

namespace nestora {
namespace {

using uitest::waitUntil;

// Delayed work runs by deadline, not by when it was scheduled: "late", scheduled first, runs last.
// A zero delay keeps its place in order among the async blocks.
TEST(QtMainQueue, RunsAsyncWorkAndDelaysInOrder) {
    QtMainQueue queue;
    std::vector<std::string> ran;
    queue.after(0.03, [&] { ran.push_back("late"); });
    queue.after(0.01, [&] { ran.push_back("soon"); });
    queue.async([&] { ran.push_back("async1"); });
    queue.after(0, [&] { ran.push_back("zero"); });
    queue.async([&] { ran.push_back("async2"); });
    queue.async(nullptr);  // an empty block is ignored, not called
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next turn of the loop";
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 5; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"async1", "zero", "async2", "soon", "late"}));
}

TEST(QtMainQueue, CancelledItemsNeverRunAndDroppedHandlesStillDo) {
    QtMainQueue queue;
    int cancelledRuns = 0;
    int keptRuns = 0;
    bool sentinel = false;
    auto cancelled = queue.after(0.01, [&] { ++cancelledRuns; });
    auto cancelledZero = queue.after(0, [&] { ++cancelledRuns; });
    auto kept = queue.after(0.01, [&] { ++keptRuns; });
    queue.after(0.01, [&] { ++keptRuns; });  // handle dropped at once
    cancelled->cancel();
    // The zero-delay item is cancelled too, so cancelling also stops work that is already due on
    // the next turn.
    cancelledZero->cancel();
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_FALSE(kept->isCancelled());
    // The sentinel's later deadline lets every 0.01-second item come due before the wait ends.
    queue.after(0.05, [&] { sentinel = true; });
    ASSERT_TRUE(waitUntil([&] { return sentinel; }));
    EXPECT_EQ(cancelledRuns, 0);
    // Two runs: the kept item and the one whose handle was dropped.
    EXPECT_EQ(keptRuns, 2);
    kept->cancel();  // too late: it ran, and stays not cancelled
    EXPECT_FALSE(kept->isCancelled());
}

TEST(QtMainQueue, RepeatingTimerRunsUntilInvalidated) {
    QtMainQueue queue;
    int ticks = 0;
    std::shared_ptr<RepeatingTimer> timer;
    // timer is assigned before the loop turns, so the callback finds it set on its first tick.
    timer = queue.repeating(0.005, [&] {
        if (++ticks == 3)
            timer->invalidate();  // from inside its own callback
    });
    EXPECT_TRUE(timer->isValid());
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    bool sentinel = false;
    // A further 0.05 s after the third tick shows that no fourth tick follows.
    queue.after(0.05, [&] { sentinel = true; });
    ASSERT_TRUE(waitUntil([&] { return sentinel; }));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isValid());
    timer->invalidate();  // twice is harmless
}

TEST(QtMainQueue, BackgroundWorkRunsOffTheMainThreadThenReturnsToIt) {
    QtMainQueue queue;
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> workDone{false};
    std::thread::id workThread;
    std::thread::id thenThread;
    bool workDoneBeforeThen = false;
    queue.background(
        [&] {
            workThread = std::this_thread::get_id();
            // workDone is atomic because the worker thread writes it and the main thread reads it.
            workDone = true;
        },
        [&] {
            thenThread = std::this_thread::get_id();
            workDoneBeforeThen = workDone;
        });
    ASSERT_TRUE(waitUntil([&] { return thenThread != std::thread::id(); }));
    EXPECT_NE(workThread, mainThread);
    EXPECT_EQ(thenThread, mainThread);
    EXPECT_TRUE(workDoneBeforeThen);
}

TEST(QtMainQueue, WorkPendingWhenTheQueueGoesAwayNeverRuns) {
    bool ran = false;
    std::atomic<bool> workStarted{false};
    std::atomic<bool> finishWork{false};
    {
        QtMainQueue queue;
        queue.background(
            [&] {
                workStarted = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (!finishWork && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            },
            [&] { ran = true; });
        // Wait for the job without turning the event loop, which would run the work below.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!workStarted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(workStarted);
        // Scheduled with no loop turn in between, so these could only run after the queue is
        // destroyed.
        queue.async([&] { ran = true; });
        queue.after(0.001, [&] { ran = true; });
        queue.repeating(0.001, [&] { ran = true; });
        // The job ends while the queue is being destroyed; its completion must be dropped.
        finishWork = true;
    }
    // A separate queue turns the event loop after the first queue is gone; anything still pending
    // from the destroyed queue would run now and set ran.
    QtMainQueue other;
    bool sentinel = false;
    other.after(0.05, [&] { sentinel = true; });
    ASSERT_TRUE(waitUntil([&] { return sentinel; }));
    EXPECT_FALSE(ran);
}

TEST(QtMainQueue, ClocksAreMonotonicAndWallClock) {
    QtMainQueue queue;
    // mediaTime must never step back across 1000 back-to-back reads.
    double last = queue.mediaTime();
    for (int i = 0; i < 1000; ++i) {
        const double t = queue.mediaTime();
        ASSERT_GE(t, last);
        last = t;
    }
    const double wall = static_cast<double>(std::time(nullptr));
    EXPECT_NEAR(queue.now(), wall, 5.0) << "seconds since 1970";
}

TEST(QtMainQueue, DelaysBecomeTimerMilliseconds) {
    // Delays round up to whole milliseconds: 1/60 s is 16.67 ms and becomes 17. Negative and NaN
    // delays become 0, and anything beyond the int range is clamped to INT_MAX.
    const struct {
        double seconds;
        int ms;
    } cases[] = {
        {-1, 0},         {std::numeric_limits<double>::quiet_NaN(), 0},
        {0, 0},          {0.0001, 1},  // a positive delay never becomes "now"
        {0.25, 250},     {1.0 / 60, 17},
        {1e12, INT_MAX}, {std::numeric_limits<double>::infinity(), INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtMainQueue::toMilliseconds(c.seconds), c.ms) << c.seconds;
}

}  // namespace
}  // namespace nestora
