#pragma once
// A horizontal channel slider in the manner of RxLib's TRxSlider: a value clamped into
// [MinValue, MaxValue], a change signal only on a real change, arrow keys stepping to the
// neighbouring multiple of the increment, track presses that step and auto-repeat, and a
// thumb whose offset maps exactly onto the value range.

#include <QTimer>
#include <QWidget>

class TRxSlider : public QWidget {
    Q_OBJECT
public:
    explicit TRxSlider(QWidget* parent = nullptr);

    int value() const { return value_; }
    // Clamps into the range; emits changed() only when the held value differs.
    void setValue(int value);

    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    void setRange(int minValue, int maxValue);
    int increment() const { return increment_; }
    void setIncrement(int increment) { increment_ = increment; }

    // Thumb geometry: `kThumbWidth` wide, its left edge between kTrackMargin and
    // width() - kTrackMargin - kThumbWidth.
    static constexpr int kThumbWidth = 5;
    static constexpr int kTrackMargin = 6;
    static constexpr int kRepeatMs = 400;
    int thumbOffsetFor(int value) const;   // round(travel * v / range) + margin
    int valueForOffset(int offset) const;  // round((o - margin) * range / travel), halves to even
    QRect thumbRect() const;

    QSize sizeHint() const override { return {145, 25}; }

signals:
    void changed(int value);
    // The mouse moved over the track; moves over the thumb do not count.
    void trackMouseMove();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void stepTowards(int x);
    int travel() const;

    int min_ = 0;
    int max_ = 255;
    int value_ = 255;
    int increment_ = 10;
    int dragGrab_ = -1;     // press offset within the thumb while dragging, -1 when not
    int repeatSide_ = 0;    // -1 left of the thumb, +1 right, 0 no repeat
    int repeatX_ = 0;
    QTimer repeat_;
};
