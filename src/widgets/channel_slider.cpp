#include "widgets/channel_slider.h"

#include "widgets/bevel.h"
#include "widgets/channel_slider_accessible.h"
#include "widgets/painted_pixmap.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {

// n / d rounded to the nearest integer, halves to even (n >= 0, d > 0).
int DivideRoundingHalfToEven(long long n, long long d) {
    long long q = n / d;
    const long long twiceRest = 2 * (n % d);
    if (twiceRest > d || (twiceRest == d && q % 2 != 0)) {
        ++q;
    }
    return static_cast<int>(q);
}

}  // namespace

TRxSlider::TRxSlider(QWidget* parent) : QWidget(parent) {
    // Registered before any slider is asked for: Qt keeps the first interface it makes.
    static const bool accessibleRegistered = [] {
        QAccessible::installFactory(&TRxSliderAccessible::Factory);
        return true;
    }();
    (void)accessibleRegistered;
    // Tab order reaches the slider and a press focuses it, but it never shows a focus mark.
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
    repeat_.setInterval(kRepeatMs);
    connect(&repeat_, &QTimer::timeout, this, &TRxSlider::repeatStep);
}

void TRxSlider::setValue(int value) {
    value = std::clamp(value, min_, max_);
    if (value == value_) {
        return;
    }
    const int oldLeft = thumbLeft();
    value_ = value;
    moveThumb(oldLeft);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent announce(this, value_);
        QAccessible::updateAccessibility(&announce);
    }
    emit changed(value_);
}

void TRxSlider::setRange(int minValue, int maxValue) {
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    update();
    setValue(value_);
}

void TRxSlider::setIncrement(int increment) {
    increment_ = std::max(1, increment);
}

void TRxSlider::setEdgeSize(int edgeSize) {
    edgeSize_ = std::clamp(edgeSize, 1, 2);
    update();
}

// The neighbouring multiple of the increment: 255 steps down to 240, 247 to 230 and 240 to 230.
int TRxSlider::stepDownFrom(int value) const {
    return std::clamp(increment_ * (value / increment_ - 1), min_, max_);
}

int TRxSlider::stepUpFrom(int value) const {
    return std::clamp(increment_ * (value / increment_ + 1), min_, max_);
}

int TRxSlider::travel() const {
    return std::max(0, width() - 2 * kTrackMargin - kThumbWidth);
}

int TRxSlider::thumbOffsetFor(int value) const {
    const int range = max_ - min_;
    if (range == 0) {
        return kTrackMargin;
    }
    const long long steps =
        static_cast<long long>(travel()) * (std::clamp(value, min_, max_) - min_);
    return DivideRoundingHalfToEven(steps, range) + kTrackMargin;
}

int TRxSlider::valueForOffset(int offset) const {
    if (travel() == 0) {
        return min_;
    }
    const long long pixels = std::clamp(offset - kTrackMargin, 0, travel());
    return min_ + DivideRoundingHalfToEven(pixels * (max_ - min_), travel());
}

int TRxSlider::thumbLeft() const {
    return isDragging() ? dragLeft_ : thumbOffsetFor(value_);
}

QRect TRxSlider::thumbRect() const {
    return {thumbLeft(), 0, kThumbWidth, height()};
}

// A step of one moves the thumb half a pixel at most, often not at all: only the columns it
// left and the ones it took are painted again.
void TRxSlider::moveThumb(int oldLeft) {
    const int left = thumbLeft();
    if (left != oldLeft) {
        update(QRect(std::min(left, oldLeft), 0, std::abs(left - oldLeft) + kThumbWidth, height()));
    }
}

int TRxSlider::sideOf(int x) const {
    if (x < thumbLeft()) {
        return -1;
    }
    return x >= thumbLeft() + kThumbWidth ? 1 : 0;
}

void TRxSlider::keyPressEvent(QKeyEvent* e) {
    // Keypad arrows carry the keypad flag without any modifier key being held.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (e->key()) {
        case Qt::Key_Home:
            if (plain) {
                setValue(min_);
            }
            break;
        case Qt::Key_End:
            if (plain) {
                setValue(max_);
            }
            break;
        case Qt::Key_Left:
            if (plain) {
                setValue(stepDownFrom(value_));
            }
            break;
        case Qt::Key_Right:
            if (plain) {
                setValue(stepUpFrom(value_));
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Kept, so neither focus navigation nor an enclosing scroll area acts on them.
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
    }
    e->accept();
}

void TRxSlider::stepTowards(int x) {
    const int side = sideOf(x);
    if (side < 0) {
        setValue(stepDownFrom(value_));
    } else if (side > 0) {
        setValue(stepUpFrom(value_));
    }
}

void TRxSlider::repeatStep() {
    // The thumb walks towards the mouse; once it has reached or passed it, the steps stop.
    if (sideOf(repeatX_) == repeatSide_) {
        stepTowards(repeatX_);
    }
}

void TRxSlider::stopMouseAction() {
    const bool active = isDragging() || repeatSide_ != 0;
    repeat_.stop();
    repeatSide_ = 0;
    if (isDragging()) {
        dragGrab_ = -1;
        update();
    }
    if (active) {
        emit released();
    }
}

void TRxSlider::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton || isDragging() || repeatSide_ != 0) {
        return;
    }
    const int x = qRound(e->position().x());
    const int side = sideOf(x);
    if (side == 0) {
        dragLeft_ = thumbLeft();
        dragGrab_ = x - dragLeft_;
        update();
        emit pressed();
        return;
    }
    repeatSide_ = side;
    repeatX_ = x;
    emit pressed();
    stepTowards(x);
    repeat_.start();
}

// Qt's default turns the second press of a double-click into another press; it must do nothing.
void TRxSlider::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

void TRxSlider::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    const QPoint pos = e->position().toPoint();
    if (isDragging()) {
        const int oldLeft = dragLeft_;
        dragLeft_ = std::clamp(pos.x() - dragGrab_, kTrackMargin, kTrackMargin + travel());
        moveThumb(oldLeft);
        setValue(valueForOffset(dragLeft_));
    } else if (repeatSide_ != 0) {
        repeatX_ = pos.x();
    }
}

void TRxSlider::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton) {
        stopMouseAction();
    }
}

// A message box raised from a change handler takes the mouse along with the focus; the
// release would never come, so the repeat and the drag end here.
void TRxSlider::focusOutEvent(QFocusEvent* e) {
    stopMouseAction();
    QWidget::focusOutEvent(e);
}

// A sunken channel; its bevel is `edgeSize_` pixels deep.
void TRxSlider::paintGroove(QPainter& p) const {
    const QPalette& pal = palette();
    constexpr int kGrooveHeight = 6;
    const QRect r(kTrackMargin - 2, (height() - kGrooveHeight) / 2,
                  width() - 2 * (kTrackMargin - 2), kGrooveHeight);
    p.fillRect(r, pal.base());
    if (edgeSize_ > 1) {
        DrawBevel(p, r, pal.mid().color(), pal.light().color());
        DrawBevel(p, r.adjusted(1, 1, -1, -1), pal.shadow().color(), pal.midlight().color());
    } else {
        DrawBevel(p, r, pal.dark().color(), pal.light().color());
    }
}

// Raised at rest, sunken while dragged; drawn with its top-left at `r`'s.
void TRxSlider::paintThumb(QPainter& p, const QRect& r, bool pressed) const {
    const QPalette& pal = palette();
    p.fillRect(r, pressed ? pal.midlight() : pal.button());
    if (pressed) {
        DrawBevel(p, r, pal.shadow().color(), pal.light().color());
        return;
    }
    DrawBevel(p, r, pal.light().color(), pal.shadow().color());
    p.setPen(pal.dark().color());
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
}

// The groove and the two thumbs are drawn once into pixmaps: a value change then costs two
// small copies, not a dozen lines.
const TRxSlider::TPictures& TRxSlider::pictures(qreal ratio) const {
    const TPictures::Key key{size(), edgeSize_, palette().cacheKey(),
                             static_cast<int>(palette().currentColorGroup()), ratio};
    if (pictures_.key == key) {
        return pictures_;
    }
    pictures_.key = key;
    pictures_.groove = PaintedPixmap(size(), ratio, [this](QPainter& p) { paintGroove(p); });
    const QRect thumb(0, 0, kThumbWidth, std::max(0, height() - 6));
    pictures_.thumb =
        PaintedPixmap(thumb.size(), ratio, [&](QPainter& p) { paintThumb(p, thumb, false); });
    pictures_.pressedThumb =
        PaintedPixmap(thumb.size(), ratio, [&](QPainter& p) { paintThumb(p, thumb, true); });
    return pictures_;
}

void TRxSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TPictures& pictures = this->pictures(devicePixelRatio());
    p.drawPixmap(0, 0, pictures.groove);
    p.drawPixmap(thumbLeft(), 3, isDragging() ? pictures.pressedThumb : pictures.thumb);
}
