#pragma once
// A panel in the manner of TAdvancedPanel: no border, no bevel, no caption; it paints its colour
// or, when it has one, its own copy of a wallpaper bitmap tiled from the top-left corner.

#include <QColor>
#include <QImage>
#include <QWidget>

class TAdvancedPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAdvancedPanel(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // Keeps a copy; an image with no width or no height counts as empty.
    void setWallpaper(const QImage& bitmap);
    const QImage& wallpaper() const { return wallpaper_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_ = Qt::white;
    QImage wallpaper_;
};
