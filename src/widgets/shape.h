#pragma once
// A rectangle shape: its client rectangle inset by half the pen width, stroked with a wide
// solid pen with round joins, the brush filling what the pen leaves inside.

#include <QColor>
#include <QWidget>

class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);

    QColor penColor() const { return pen_color_; }
    void setPenColor(const QColor& color);
    int penWidth() const { return pen_width_; }
    void setPenWidth(int width);  // at least 1
    QColor brushColor() const { return brush_color_; }
    void setBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor pen_color_ = Qt::black;
    int pen_width_ = 1;
    QColor brush_color_ = Qt::white;
};
