#pragma once
// A horizontal channel slider: a value clamped into [MinValue, MaxValue], a change signal only
// on a real change, arrow keys stepping to the neighbouring multiple of the increment, track
// presses that step and auto-repeat, and a thumb whose offset maps exactly onto the value range.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QPainter;

class TRxSlider : public QWidget {
    Q_OBJECT
public:
    explicit TRxSlider(QWidget* parent = nullptr);

    int value() const { return value_; }
    // Clamps into the range; emits changed() only when the held value differs.
    void setValue(int value);

    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    // A maximum below the minimum is raised to it; the value is clamped into the new range.
    void setRange(int minValue, int maxValue);
    int increment() const { return increment_; }
    // Increments below 1 are taken as 1.
    void setIncrement(int increment);
    // Width of the groove's sunken bevel in pixels (1 or 2; 2 at start).
    int edgeSize() const { return edgeSize_; }
    void setEdgeSize(int edgeSize);

    // The value one step below or above `value`: the neighbouring multiple of the
    // increment, clamped into the range (what Left, Right and track presses do).
    int stepDownFrom(int value) const;
    int stepUpFrom(int value) const;

    // Thumb geometry: `kThumbWidth` wide, its left edge between kTrackMargin and
    // width() - kTrackMargin - kThumbWidth.
    static constexpr int kThumbWidth = 5;
    static constexpr int kTrackMargin = 6;
    static constexpr int kRepeatMs = 400;
    int thumbOffsetFor(int value) const;   // round(travel * v / range) + margin
    int valueForOffset(int offset) const;  // round((o - margin) * range / travel), halves to even
    // The thumb's hit area: its columns over the whole height.
    QRect thumbRect() const;
    bool isDragging() const { return dragGrab_ >= 0; }

    QSize sizeHint() const override { return {145, 25}; }

signals:
    void changed(int value);
    // A mouse action begins (a press on the thumb, or on the track and its repeats) and ends
    // (the release, or the focus lost); every change it makes comes between the two.
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void stepTowards(int x);
    void repeatStep();
    void stopMouseAction();
    int sideOf(int x) const;
    int travel() const;
    int thumbLeft() const;
    void moveThumb(int oldLeft);
    void paintGroove(QPainter& p) const;
    void paintThumb(QPainter& p, const QRect& r, bool pressed) const;
    struct TPictures {
        struct Key {
            QSize size;
            int edgeSize = 0;
            qint64 palette = 0;
            int colorGroup = 0;  // the key above stays when the window goes inactive
            qreal ratio = 0;
            bool operator==(const Key&) const = default;
        } key;
        QPixmap groove;
        QPixmap thumb;
        QPixmap pressedThumb;
    };
    const TPictures& pictures(qreal ratio) const;

    int min_ = 0;
    int max_ = 255;
    int value_ = 255;
    int increment_ = 10;
    int edgeSize_ = 2;
    int dragGrab_ = -1;   // press offset within the thumb while dragging, -1 when not
    int dragLeft_ = 0;    // the thumb's left edge while dragging
    int repeatSide_ = 0;  // -1 left of the thumb, +1 right, 0 no repeat
    int repeatX_ = 0;
    QTimer repeat_;
    mutable TPictures pictures_;
};
