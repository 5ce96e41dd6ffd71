#include "widgets/flat_button.h"

#include "widgets/bevel.h"

#include <QMouseEvent>
#include <QPainter>

TSpeedButton::TSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setIconSize({24, 24});
    resize(sizeHint());
}

void TSpeedButton::setGlyph(const QIcon& glyph) {
    setIcon(glyph);
    update();
}

void TSpeedButton::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TSpeedButton::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// Flat until the mouse is over it: raised when hovered, sunken while pressed.
void TSpeedButton::paintFrame(QPainter& p) const {
    const QPalette& pal = palette();
    const QRect r = rect();
    if (isDown() || isChecked()) {
        DrawBevel(p, r, pal.dark().color(), pal.light().color());
    } else if (hovered_ && isEnabled()) {
        DrawBevel(p, r, pal.light().color(), pal.dark().color());
    }
}

void TSpeedButton::paintContent(QPainter& p, int shift) const {
    const QRect r = rect().translated(shift, shift);
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatio(), mode);
        const QSize size = glyph.deviceIndependentSize().toSize();
        const QPoint at(r.x() + (r.width() - size.width()) / 2,
                        r.y() + (r.height() - size.height()) / 2);
        p.drawPixmap(at, glyph);
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        if (!isEnabled()) {
            // The engraved look of disabled captions: a light copy one pixel down and right.
            p.setPen(palette().color(QPalette::Active, QPalette::Light));
            p.drawText(r.translated(1, 1), Qt::AlignCenter, text());
        }
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, text());
    }
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p);
    paintContent(p, isDown() ? 1 : 0);
}

TRxSpeedButton::TRxSpeedButton(QWidget* parent) : TSpeedButton(parent) {
    setAutoRepeat(false);
    resize(sizeHint());
}

// Qt's default turns the second press of a double-click into another press, which would nudge
// twice; the release that follows then finds the button up and clicks nothing.
void TRxSpeedButton::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}
