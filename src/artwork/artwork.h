#pragma once
// The program's pictures: button glyphs (the desktop theme's where it has a fitting icon, else
// our own), the window icon, the hint-line marker and the About box logo. All are painted in
// code, so none can be missing.

#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <optional>

class QPainter;

enum class Glyph { SaveAs, Load, ColorPicker, BackgroundImage, EnterHex, CopyTag };

QIcon GlyphIcon(Glyph g);
// Our own bundled glyph, whatever the desktop theme offers.
QIcon FallbackGlyphIcon(Glyph g);
// The desktop theme's fitting icon, if it has one. The first call reads the theme's index,
// which is slow: windows call it after their first paint.
std::optional<QIcon> ThemeGlyphIcon(Glyph g);
QIcon AppIcon();  // 32 x 32, a painter's palette
// The window icon's drawing scaled to fill `bounds`; the installed icons are drawn with it too.
void PaintAppIcon(QPainter& p, const QRectF& bounds);
QPixmap HintMarker();  // 17 x 17 on a transparent ground
QPixmap AboutLogo();   // 378 x 265, shown stretched
