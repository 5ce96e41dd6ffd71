// Writes the application icon into a hicolor theme folder: OUTDIR/NxN/apps/NAME.png for each
// size and OUTDIR/scalable/apps/NAME.svg, all from the window icon's own drawing.
//   icon_tool OUTDIR NAME

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>

#include "artwork/artwork.h"

namespace {

constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The drawing's own grid; the SVG keeps it as its view box.
constexpr int kSvgSize = 32;

bool MakeFolder(const QString& path) {
    if (QDir().mkpath(path)) {
        return true;
    }
    std::fprintf(stderr, "icon_tool: cannot create %s\n", qPrintable(path));
    return false;
}

bool WritePng(const QString& themeDir, const QString& name, int size) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size);
    if (!MakeFolder(dir)) {
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        PaintAppIcon(p, QRectF(0, 0, size, size));
    }
    const QString path = dir + "/" + name + ".png";
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "icon_tool: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WriteSvg(const QString& themeDir, const QString& name) {
    const QString dir = themeDir + "/scalable/apps";
    if (!MakeFolder(dir)) {
        return false;
    }
    const QString path = dir + "/" + name + ".svg";
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle(QStringLiteral("Tintorel"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "icon_tool: cannot write %s\n", qPrintable(path));
        return false;
    }
    PaintAppIcon(p, QRectF(0, 0, kSvgSize, kSvgSize));
    return p.end();
}

}  // namespace

// Painting into images and SVG needs no application object, so a build machine needs no display.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_tool OUTDIR NAME\n");
        return 2;
    }
    const QString themeDir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : kPngSizes) {
        if (!WritePng(themeDir, name, size)) {
            return EXIT_FAILURE;
        }
    }
    return WriteSvg(themeDir, name) ? EXIT_SUCCESS : EXIT_FAILURE;
}
