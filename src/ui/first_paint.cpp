/*
 * Holds a task in an event filter until the widget's first paint event, then queues it and retires
 * the filter.
 */
#include "ui/first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class TFirstPaintWatcher final : public QObject {
public:
    TFirstPaintWatcher(QWidget* widget, std::function<void()> task)
        : QObject(widget), task_(std::move(task)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Another paint before the deferred deletion would queue the task again, already moved
            // from.
            watched->removeEventFilter(this);
            // Queued, so that the rest of the frame is painted and flushed first.
            QTimer::singleShot(0, parent(), [task = std::move(task_)] { task(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> task_;
};

}  // namespace

void RunAfterFirstPaint(QWidget* widget, std::function<void()> task) {
    // The widget owns the watcher: destroyed before any paint, it drops the task unrun.
    new TFirstPaintWatcher(widget, std::move(task));
}
