#pragma once
// The classic Windows dialog font, "MS Sans Serif" at 11 pixels: where it is missing, the
// desktop's sans-serif face stands in.

#include <QFont>

inline QFont DialogFont(int pixelSize = 11, bool bold = false) {
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
