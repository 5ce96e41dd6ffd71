#pragma once
// Runs a task at most once an interval while requests keep coming, the last request always: a
// request within the interval of the last run is served when it ends, once however many came.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class TThrottle : public QObject {
    Q_OBJECT
public:
    TThrottle(int intervalMs, std::function<void()> task, QObject* parent = nullptr);

    void Request();
    // The task at once, and any request waiting is served by it.
    void RunNow();
    bool Waiting() const { return due_.isActive(); }

private:
    int interval_;
    std::function<void()> task_;
    QTimer due_;
    QElapsedTimer sinceRun_;
};
