/*
 * Serves a request at once or arms a single-shot timer for the rest of the interval.
 */
#include "widgets/throttle.h"

TThrottle::TThrottle(int intervalMs, std::function<void()> task, QObject* parent)
    : QObject(parent), interval_(intervalMs), task_(std::move(task)) {
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, &TThrottle::RunNow);
}

void TThrottle::Request() {
    if (due_.isActive()) {
        return;  // the waiting run serves this request too
    }
    const qint64 since = sinceRun_.isValid() ? sinceRun_.elapsed() : interval_;
    if (since < interval_) {
        // With an interval of 100 ms and 30 ms gone since the last run, this waits 70 ms.
        due_.start(interval_ - static_cast<int>(since));
    } else {
        RunNow();
    }
}

void TThrottle::RunNow() {
    due_.stop();
    sinceRun_.start();
    task_();
}
