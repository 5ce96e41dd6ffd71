#include "widgets/steady_label.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Latin letters, digits and signs in a font that has them all: their glyphs stand one after
// the other with the font's kerning, and shaping them (the most of a changed label's cost) would
// only place them so. The one exception is an f before a letter that a font may join to it.
bool NeedsNoShaping(const QString& text, const QRawFont& font) {
    static const QRegularExpression kLigature("f[fijlt]");
    return std::all_of(text.begin(), text.end(),
                       [&](QChar c) {
                           return c.unicode() >= 0x20 && c.unicode() < 0x250 &&
                                  font.supportsCharacter(c);
                       }) &&
           !text.contains(kLigature);
}

}  // namespace

TSteadyLabel::TSteadyLabel(QWidget* parent) : QLabel(parent) {
    laidOut_.setTextFormat(Qt::PlainText);
    laidOut_.setPerformanceHint(QStaticText::AggressiveCaching);
    font_ = QRawFont::fromFont(font());
    Fit(LayOut({}));
}

void TSteadyLabel::SetText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    // Before QLabel's own update: a label of unchanged size asks no layout for anything.
    Fit(LayOut(text));
    setText(text);
}

qreal TSteadyLabel::LayOut(const QString& text) {
    shaped_ = !NeedsNoShaping(text, font_);
    if (shaped_) {
        laidOut_.setText(text);
        laidOut_.prepare(QTransform(), font());
        return laidOut_.size().width();
    }
    const QList<quint32> indexes = font_.glyphIndexesForString(text);
    const QList<QPointF> advances =
        font_.advancesForGlyphIndexes(indexes, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    QPointF pen(0, font_.ascent());
    for (const QPointF& advance : advances) {
        positions.append(pen);
        pen.rx() += advance.x();
    }
    glyphs_.setRawFont(font_);
    glyphs_.setGlyphIndexes(indexes);
    glyphs_.setPositions(positions);
    return pen.x();
}

void TSteadyLabel::Fit(qreal textWidth) {
    const QMargins margins = contentsMargins();
    const int inset = 2 * margin();
    const QSize size(
        static_cast<int>(std::ceil(textWidth)) + inset + margins.left() + margins.right(),
        fontMetrics().height() + inset + margins.top() + margins.bottom());
    if (size != fitted_) {
        fitted_ = size;
        setFixedSize(size);
    }
}

void TSteadyLabel::paintEvent(QPaintEvent* event) {
    // A selection is QLabel's to draw; a selectable text without one looks the same.
    if (hasSelectedText()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);  // the palette's text colour and the label's font
    const QRect inside =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    if (shaped_) {
        painter.drawStaticText(inside.topLeft(), laidOut_);
    } else {
        painter.drawGlyphRun(inside.topLeft(), glyphs_);
    }
}

void TSteadyLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        font_ = QRawFont::fromFont(font());
        Fit(LayOut(text()));
    }
}
