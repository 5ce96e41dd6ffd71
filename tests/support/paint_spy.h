#pragma once
// The regions a widget is asked to repaint, for tests of partial repaints.

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace tintorel_test {

class TPaintSpy final : public QObject {
public:
    explicit TPaintSpy(QWidget* widget) { widget->installEventFilter(this); }

    QList<QRect> bounds;  // each repaint's bounding rectangle, in order
    QRegion all;          // every repaint's region together

    void Clear() {
        bounds.clear();
        all = QRegion();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            bounds.append(region.boundingRect());
            all += region;
        }
        return false;
    }
};

}  // namespace tintorel_test
