// Qt's event loop behind the main queue. Zero delays are posted calls, so async work and
// zero-delay items keep the order they were scheduled in.
#include "platform/qt/QtMainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QTimer>
#include <chrono>
#include <climits>
#include <cmath>

namespace nestora {

namespace {

struct ItemState {
    std::function<void()> fn;
    bool cancelled = false;
    bool done = false;
};

class QtWorkItem : public WorkItem {
  public:
    explicit QtWorkItem(std::shared_ptr<ItemState> state) : state_(std::move(state)) {}
    void cancel() override {
        if (state_->done)
            return;
        state_->cancelled = true;
        // Let go of what the block captured now rather than when its timer would have fired.
        state_->fn = nullptr;
    }
    bool isCancelled() const override { return state_->cancelled; }

  private:
    std::shared_ptr<ItemState> state_;
};

class QtRepeatingTimer : public RepeatingTimer {
  public:
    explicit QtRepeatingTimer(QTimer* timer) : timer_(timer) {}
    ~QtRepeatingTimer() override = default;
    void invalidate() override {
        if (!timer_)
            return;
        timer_->stop();
        // deleteLater: invalidate may be called from the timer's own callback.
        timer_->deleteLater();
        timer_ = nullptr;
    }
    bool isValid() const override { return timer_ && timer_->isActive(); }

  private:
    QPointer<QTimer> timer_;
};

}  // namespace

QtMainQueue::QtMainQueue() : context_(std::make_unique<QObject>()) {
    pool_.setMaxThreadCount(2);
}

QtMainQueue::~QtMainQueue() {
    // Jobs not started yet are dropped; running ones are waited for, so that no job outlives the
    // objects its work touches. Their completions were posted to context_ and vanish with it.
    pool_.clear();
    pool_.waitForDone();
    context_.reset();
}

int QtMainQueue::toMilliseconds(double seconds) {
    if (!(seconds > 0))
        return 0;
    const double ms = std::ceil(seconds * 1000.0);
    if (ms >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(ms);
}

void QtMainQueue::async(std::function<void()> fn) {
    if (!fn)
        return;
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

std::shared_ptr<WorkItem> QtMainQueue::after(double seconds, std::function<void()> fn) {
    auto state = std::make_shared<ItemState>();
    state->fn = std::move(fn);
    auto fire = [state] {
        if (state->cancelled || state->done)
            return;
        state->done = true;
        auto fn = std::move(state->fn);
        state->fn = nullptr;
        if (fn)
            fn();
    };
    const int ms = toMilliseconds(seconds);
    if (ms == 0)
        QMetaObject::invokeMethod(context_.get(), std::move(fire), Qt::QueuedConnection);
    else
        QTimer::singleShot(ms, Qt::PreciseTimer, context_.get(), std::move(fire));
    return std::make_shared<QtWorkItem>(std::move(state));
}

std::shared_ptr<RepeatingTimer> QtMainQueue::repeating(double seconds, std::function<void()> fn) {
    // Parented to the context: like a run-loop timer it keeps running when the handle is dropped,
    // until it is invalidated or the queue goes away.
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(toMilliseconds(seconds));
    QObject::connect(timer, &QTimer::timeout, context_.get(), [fn = std::move(fn)] {
        if (fn)
            fn();
    });
    timer->start();
    return std::make_shared<QtRepeatingTimer>(timer);
}

double QtMainQueue::mediaTime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double QtMainQueue::now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void QtMainQueue::background(std::function<void()> work, std::function<void()> thenOnMain) {
    QObject* context = context_.get();
    pool_.start([work = std::move(work), then = std::move(thenOnMain), context]() mutable {
        if (work)
            work();
        // The destructor waits for this job before it deletes the context, so the context is
        // alive here; a completion still queued when it is deleted is discarded with it.
        if (then && context)
            QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    });
}

}  // namespace nestora
