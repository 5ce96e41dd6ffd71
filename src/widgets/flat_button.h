#pragma once
// Flat buttons: they click on a release inside after a press inside, draw no focus and take no
// focus.

#include <QAbstractButton>
#include <QIcon>

class QPainter;

// Each press of a double-click counts, so a double-click clicks twice.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    // The glyph drawn in the middle (at iconSize(), 24 x 24 unless set); disabled buttons show
    // the icon's disabled look.
    void setGlyph(const QIcon& glyph);

    QSize sizeHint() const override { return {33, 41}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void paintFrame(QPainter& p) const;
    void paintContent(QPainter& p, int shift) const;

    bool hovered_ = false;
};

// The second press of a double-click does nothing, and holding the button never repeats.
class TRxSpeedButton : public TSpeedButton {
    Q_OBJECT
public:
    explicit TRxSpeedButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {17, 65}; }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override;
};
