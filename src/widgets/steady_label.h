#pragma once
// A one-line label for a text that changes often, as a ratio at every slider step. The text is
// laid out once per change, not at every paint and measure, and the label is exactly its text's
// size: a new text of the same width leaves the layout around it alone.

#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QStaticText>

class TSteadyLabel : public QLabel {
    Q_OBJECT
public:
    explicit TSteadyLabel(QWidget* parent = nullptr);

    // Its text is set here: QLabel::setText bypasses the layout kept for it.
    void SetText(const QString& text);

    QSize sizeHint() const override { return fitted_; }
    QSize minimumSizeHint() const override { return fitted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Returns the text's width.
    qreal LayOut(const QString& text);
    void Fit(qreal textWidth);

    QRawFont font_;        // the label's font, for texts that need no shaping
    QGlyphRun glyphs_;     // the text as placed glyphs, where it needs no shaping
    QStaticText laidOut_;  // else the text shaped
    bool shaped_ = false;
    QSize fitted_;
};
