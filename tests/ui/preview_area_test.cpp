/*
 * Checks the preview by drawing it into an image and comparing pixels, by reading its labels'
 * fonts and palettes, and by sending mouse events to its parts. Whole-picture comparisons go
 * through Grab and FirstMismatch, which leaves out the label rectangles because letter edges are
 * blended; the expected colour comes from a function of x and y, such as FillPicture or
 * CoordinatePixel. The click and move tests put the preview on a TSurface, whose event count must
 * stay at 0, and a signal spy records which samples were clicked. No window has to be shown, since
 * grab also draws a widget that was never visible.
 */
#include "ui/preview_area.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMouseEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Every pixel names its own place, so a copy in the wrong spot cannot pass for a right one.
QRgb CoordinatePixel(int x, int y) {
    // Red and green hold the low bytes of x and y, and blue holds the higher bits, four for each.
    // Pixel (300, 193) gives red 44, green 193, blue 16. Places stay distinct as long as both
    // coordinates are below 4096.
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8));
}

QImage CoordinateImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, CoordinatePixel(x, y));
        }
    }
    return image;
}

// An RGB32 image reports its pixels with alpha 0xFF, so an expected colour must carry the same
// alpha to compare equal.
QRgb Opaque(QRgb rgb) {
    return rgb | 0xFF000000u;
}
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Converting to one fixed format lets the tests compare QRgb values directly, whatever format the
// grabbed pixmap had.
QImage Grab(TPreviewArea& preview) {
    return preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The title comes first, then the four samples from top to bottom.
std::array<QLabel*, 5> AllLabels(const TPreviewArea& preview) {
    return {preview.Label14(), preview.Label9(), preview.Label10(), preview.Label11(),
            preview.Label12()};
}

// Whole rectangles, not letter shapes. The labels' geometry is taken as preview coordinates, so it
// can be compared directly with pixel positions in a grabbed image.
QRegion LabelArea(const TPreviewArea& preview) {
    QRegion area;
    for (QLabel* label : AllLabels(preview)) {
        area += label->geometry();
    }
    return area;
}

// The first pixel outside the labels that `expected` rejects, or empty. `expected` returns
// nothing where either colour is right.
std::string FirstMismatch(const TPreviewArea& preview, const QImage& shot,
                          const std::function<std::optional<QRgb>(int, int)>& expected) {
    const QRegion labels = LabelArea(preview);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const std::optional<QRgb> want = expected(x, y);
            // A pixel passes if either colour is allowed there, if a label covers it, or if it
            // matches exactly; there is no tolerance for nearly equal colours.
            if (!want || labels.contains(QPoint(x, y)) || shot.pixel(x, y) == Opaque(*want)) {
                continue;
            }
            return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                   QColor(shot.pixel(x, y)).name().toStdString() + ", expected " +
                   QColor(*want).name().toStdString();
        }
    }
    return {};
}

QColor FontColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// White texts vanish on a white ground, so a test can then compare the label rectangles too
// instead of leaving them out.
void WhitenTexts(TPreviewArea& preview) {
    for (TColorTarget target : {ctText, ctNewLink, ctVisitedLink, ctActiveLink}) {
        preview.SetPreviewColor(target, ColorValue(255, 255, 255));
    }
}

// Outside the quarter circles of radius 57.5 about the outline's corners the fill leaves the
// panel bare; a pixel within half a pixel of an arc may go either way.
std::optional<QRgb> FillPicture(int x, int y, QRgb fill, QRgb bare) {
    // The pixel's centre is measured against the nearest point of the inner rectangle that joins
    // the four arc centres. For (132, 96) the distance is 0, so it is fill; for (0, 0) it is about
    // 80.6, so it is bare. Along the straight sides the outermost pixels come to exactly 57.0 and
    // are accepted either way.
    const double cx = std::clamp(x + 0.5, 57.5, 207.5);
    const double cy = std::clamp(y + 0.5, 57.5, 135.5);
    const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    if (distance < 57.0) {
        return fill;
    }
    if (distance > 58.0) {
        return bare;
    }
    return std::nullopt;
}

// A desktop theme with light texts on dark windows.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    return dark;
}

// The darkest pixel in the label's rectangle of the shot.
int DarkestIn(const QImage& shot, const QRect& area) {
    // An empty rectangle leaves this at 255, so a label without any size fails the caller's
    // darkness check instead of passing it.
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        }
    }
    return darkest;
}

// The palette belongs to the whole application, so it is put back at the end. The checks in the
// loop are EXPECTs, which do not return early and so cannot skip that last line.
TEST(PreviewArea, StartsPlainWhiteWithBlackTextsOnEveryTheme) {
    const QPalette original = QApplication::palette();
    for (const QPalette& theme : {original, DarkPalette()}) {
        QApplication::setPalette(theme);
        SCOPED_TRACE(theme.color(QPalette::WindowText).name().toStdString());
        TPreviewArea preview;
        EXPECT_EQ(preview.size(), QSize(265, 193));
        EXPECT_EQ(preview.panel()->geometry(), preview.rect());
        const QImage shot = Grab(preview);
        // This comparison skips the label rectangles, which is why the letters get their own
        // darkness check below.
        EXPECT_EQ(FirstMismatch(preview, shot, [](int, int) { return kWhite; }), "");
        for (QLabel* label : AllLabels(preview)) {
            EXPECT_EQ(FontColor(label), QColor(Qt::black)) << label->text().toStdString();
            // The letters really are drawn dark on the white fill.
            EXPECT_LT(DarkestIn(shot, label->geometry()), 64) << label->text().toStdString();
        }
    }
    QApplication::setPalette(original);
}

TEST(PreviewArea, LabelsSitAtTheirPlacesSizedToTheirBoldText) {
    struct Case {
        QLabel* (TPreviewArea::*label)() const;
        const char* text;
        QPoint place;
        int pixelSize;
    };
    const Case kCases[] = {
        {&TPreviewArea::Label14, "Preview Area", {64, 24}, 21},
        {&TPreviewArea::Label9, "Text Color", {96, 64}, 16},
        {&TPreviewArea::Label10, "New Link Color", {72, 96}, 16},
        {&TPreviewArea::Label11, "Visited Link Color", {56, 128}, 16},
        {&TPreviewArea::Label12, "Active Link Color", {64, 160}, 16},
    };
    TPreviewArea preview;
    QRegion taken;
    for (const Case& c : kCases) {
        const QLabel* label = (preview.*c.label)();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(label->pos(), c.place);
        // Equal to the size hint means that the label is neither cut off nor padded for the font
        // in use, so a change of font must resize it as well.
        EXPECT_EQ(label->size(), label->sizeHint());
        EXPECT_FALSE(label->wordWrap());
        EXPECT_FALSE(label->autoFillBackground());
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->font().pixelSize(), c.pixelSize);
        EXPECT_TRUE(preview.rect().contains(label->geometry()));
        // `taken` grows with each label, so every label is checked against all those before it.
        EXPECT_FALSE(taken.intersects(label->geometry()));
        taken += label->geometry();
    }
}

TEST(PreviewArea, FontFamilyPrefersCharterBtThenBitstreamCharter) {
    struct Case {
        QStringList installed;
        QString expected;
    };
    // In turn: the preferred family wins although it is listed last; a bracketed foundry suffix is
    // ignored; letter case is ignored and the result has the standard spelling; plain "Charter"
    // does not count; an empty list gives an empty name.
    const Case kCases[] = {
        {{"DejaVu Sans", "Bitstream Charter", "Charter BT"}, "Charter BT"},
        {{"DejaVu Sans", "Bitstream Charter [urw]"}, "Bitstream Charter"},
        {{"bitstream charter"}, "Bitstream Charter"},
        {{"DejaVu Sans", "DejaVu Serif", "Charter"}, ""},
        {{}, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(PreviewFontFamily(c.installed), c.expected)
            << c.installed.join(", ").toStdString();
    }
}

TEST(PreviewArea, TextsUseAnInstalledCharter) {
    if (PreviewFontFamily(QFontDatabase::families()).isEmpty()) {
        GTEST_SKIP() << "no Charter font installed (Debian: xfonts-scalable)";
    }
    TPreviewArea preview;
    for (QLabel* label : AllLabels(preview)) {
        // QFontInfo describes the font Qt actually matched, while the label's own font would only
        // repeat the family that was asked for.
        const QFontInfo info(label->font());
        EXPECT_TRUE(info.family().contains("Charter")) << info.family().toStdString();
        EXPECT_TRUE(info.bold());
    }
}

// The window around it skips shaping for its own texts; the samples are shaped and kerned as a
// browser would show them.
TEST(PreviewArea, TextsKeepTheirShapingInsideAWindowThatSkipsIt) {
    QWidget window;
    QFont unshaped = window.font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    // Set before the preview is created, because a child widget takes over its parent's font;
    // labels that merely inherited it would have PreferNoShaping here.
    window.setFont(unshaped);
    auto* preview = new TPreviewArea(&window);
    for (QLabel* label : AllLabels(*preview)) {
        EXPECT_EQ(label->font().styleStrategy(), QFont::PreferDefault)
            << label->objectName().toStdString();
    }
}

TEST(PreviewArea, BlackFillIsARoundedRectangleLeavingTheCornersWhite) {
    TPreviewArea preview;
    preview.SetPreviewColor(ctBackground, ColorValue(0, 0, 0));
    const QImage shot = Grab(preview);
    // The last valid pixel is (264, 192) in a preview of 265 by 193.
    for (const QPoint corner : {QPoint(0, 0), QPoint(264, 0), QPoint(0, 192), QPoint(264, 192)}) {
        EXPECT_EQ(shot.pixel(corner), Opaque(kWhite)) << corner.x() << ", " << corner.y();
    }
    EXPECT_EQ(shot.pixel(132, 96), Opaque(kBlack));
    EXPECT_EQ(FirstMismatch(preview, shot,
                            [](int x, int y) { return FillPicture(x, y, kBlack, kWhite); }),
              "");
}

TEST(PreviewArea, FillKeepsItsColourWhileHidden) {
    TPreviewArea preview;
    // With the texts white too, the hidden state can be checked over every pixel, labels included.
    WhitenTexts(preview);
    preview.SetFillVisible(false);
    preview.SetPreviewColor(ctBackground, ColorValue(0, 0, 0));
    // The new colour is stored at once although nothing of it is drawn yet; showing the fill again
    // must then need no second call to set it.
    EXPECT_EQ(preview.panel()->penColor(), QColor(Qt::black));
    const QImage hidden = Grab(preview);
    for (int y = 0; y < hidden.height(); ++y) {
        for (int x = 0; x < hidden.width(); ++x) {
            ASSERT_EQ(hidden.pixel(x, y), Opaque(kWhite)) << x << ", " << y;
        }
    }

    preview.SetFillVisible(true);
    EXPECT_EQ(Grab(preview).pixel(132, 96), Opaque(kBlack));
}

TEST(PreviewArea, HiddenFillShowsTheWallpaperTiledFromTheTopLeftCorner) {
    // 10 x 10: 27 columns of copies, the last 5 wide, and 20 rows, the last 3 high.
    // 300 x 200: larger than the preview, so its top-left 265 x 193 show once.
    for (const QSize size : {QSize(10, 10), QSize(300, 200)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        TPreviewArea preview;
        preview.SetFillVisible(false);
        preview.SetWallpaperBitmap(CoordinateImage(size.width(), size.height()));
        EXPECT_EQ(FirstMismatch(preview, Grab(preview),
                                [&](int x, int y) {
                                    // For the 10 by 10 image, preview pixel (264, 192) must show
                                    // image pixel (4, 2). For the 300 by 200 image the remainder
                                    // changes nothing, as both coordinates stay below its size.
                                    return CoordinatePixel(x % size.width(), y % size.height());
                                }),
                  "");
    }
}

TEST(PreviewArea, WallpaperStaysBeneathTheFillAndShowsInItsCorners) {
    TPreviewArea preview;
    preview.SetWallpaperBitmap(CoordinateImage(300, 200));
    // isHidden reports whether the panel itself was hidden. isVisible would be false in any case
    // here, because the preview is never shown. The two checks together establish that setting a
    // wallpaper neither hides a visible fill nor shows a hidden one.
    EXPECT_FALSE(preview.panel()->isHidden());
    preview.SetFillVisible(false);
    preview.SetWallpaperBitmap(CoordinateImage(300, 200));
    EXPECT_TRUE(preview.panel()->isHidden());
    preview.SetPreviewColor(ctBackground, ColorValue(0, 0, 0));
    preview.SetFillVisible(true);

    // Here the bare corners expect the wallpaper's own pixels at the same coordinates, not white.
    EXPECT_EQ(FirstMismatch(
                  preview, Grab(preview),
                  [](int x, int y) { return FillPicture(x, y, kBlack, CoordinatePixel(x, y)); }),
              "");

    // A null image takes the wallpaper away, and the corner goes back to white.
    preview.SetWallpaperBitmap(QImage());
    EXPECT_TRUE(preview.wallpaper().isNull());
    EXPECT_EQ(Grab(preview).pixel(0, 0), Opaque(kWhite));
}

TEST(PreviewArea, SetPreviewColorColoursTheTargetsElementAndTheTitleFollowsTheText) {
    const QColor start(Qt::black);
    const QColor colour(10, 200, 30);  // distinct channels catch a swapped byte order
    for (TColorTarget target : kColorTargets) {
        SCOPED_TRACE(static_cast<int>(target));
        TPreviewArea preview;
        preview.SetPreviewColor(target, ColorValue(10, 200, 30));
        const std::array<QLabel*, 4> samples = {preview.Label9(), preview.Label10(),
                                                preview.Label11(), preview.Label12()};
        EXPECT_EQ(preview.panel()->penColor(), target == ctBackground ? colour : QColor(Qt::white));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Relies on the enum's numbering: text 1, new link 2, visited link 3, active link 4,
            // in the order of `samples`. The background matches no sample, so all four must then
            // keep the starting colour.
            const bool chosen = static_cast<std::size_t>(target) == i + 1;
            EXPECT_EQ(FontColor(samples[i]), chosen ? colour : start)
                << samples[i]->text().toStdString();
        }
        // Holds for each target: the title changes with the text colour and with nothing else.
        EXPECT_EQ(FontColor(preview.Label14()), FontColor(preview.Label9()));
    }
}

TEST(PreviewArea, TitleAndTextAreDrawnInTheTextColour) {
    TPreviewArea preview;
    preview.SetPreviewColor(ctText, ColorValue(200, 0, 100));
    const QImage shot = Grab(preview);
    for (const QLabel* label : {preview.Label9(), preview.Label14()}) {
        // One pixel of the exact colour is enough, since letter edges are blended with the white
        // behind them and only fully covered pixels show it pure.
        bool found = false;
        const QRect box = label->geometry();
        for (int y = box.top(); y <= box.bottom() && !found; ++y) {
            for (int x = box.left(); x <= box.right() && !found; ++x) {
                found = shot.pixel(x, y) == Opaque(qRgb(200, 0, 100));
            }
        }
        EXPECT_TRUE(found) << label->text().toStdString();
    }
}

// A window beneath the preview, which would clear its hint line on any move that reaches it.
class TSurface : public QWidget {
public:
    TSurface() {
        // Qt does not hand a move with no button held to a widget without mouse tracking. Without
        // this line the count would stay at 0 whatever the preview let through.
        setMouseTracking(true);
        resize(400, 300);
        preview = new TPreviewArea(this);
        preview->move(20, 10);
    }
    TPreviewArea* preview;
    // Qt offers a mouse event that a child ignores to its parent, so this counts the events that
    // the preview and its parts did not keep.
    int events = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++events; }
    void mousePressEvent(QMouseEvent*) override { ++events; }
    void mouseReleaseEvent(QMouseEvent*) override { ++events; }
};

// The middle of the space between the words, in the label's own coordinates, where no letter is
// drawn.
QPoint BetweenVisitedAndLink(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    return {metrics.horizontalAdvance("Visited") + metrics.horizontalAdvance(' ') / 2,
            label->height() / 2};
}

TEST(PreviewArea, ClickAnywhereInASampleSelectsItsTarget) {
    TSurface surface;
    TPreviewArea& preview = *surface.preview;
    QSignalSpy clicked(&preview, &TPreviewArea::sampleClicked);

    const QPoint gap = BetweenVisitedAndLink(preview.Label11());
    // QTest sends the click straight to the label it is given, so this separate lookup is what
    // shows that a real click at that point would find the label.
    EXPECT_EQ(preview.childAt(preview.Label11()->mapToParent(gap)), preview.Label11());
    QTest::mouseClick(preview.Label11(), Qt::LeftButton, {}, gap);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).value<TColorTarget>(), ctVisitedLink);

    struct Case {
        QLabel* label;
        TColorTarget target;
    };
    for (const Case& c : {Case{preview.Label9(), ctText}, Case{preview.Label10(), ctNewLink},
                          Case{preview.Label12(), ctActiveLink}}) {
        QTest::mouseClick(c.label, Qt::LeftButton, {}, QPoint(1, 1));
        ASSERT_EQ(clicked.count(), 1);
        // takeFirst also empties the spy, so the count of 1 checked in the next round covers that
        // click alone.
        EXPECT_EQ(clicked.takeFirst().at(0).value<TColorTarget>(), c.target);
    }
    EXPECT_EQ(surface.events, 0);
}

TEST(PreviewArea, OtherClicksDoNothing) {
    TSurface surface;
    TPreviewArea& preview = *surface.preview;
    QSignalSpy clicked(&preview, &TPreviewArea::sampleClicked);

    QTest::mouseClick(preview.Label14(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(preview.panel(), Qt::LeftButton, {}, QPoint(132, 96));
    QTest::mouseClick(preview.Label9(), Qt::RightButton, {}, QPoint(5, 5));
    // Pressed on a sample, released outside it.
    QTest::mousePress(preview.Label10(), Qt::LeftButton, {}, QPoint(5, 5));
    // The release goes to the label that got the press, as it does while a button is held, but at
    // x = -20 it lies left of the label and must not count as a click.
    QTest::mouseRelease(preview.Label10(), Qt::LeftButton, {}, QPoint(-20, 5));
    preview.SetFillVisible(false);
    // With the fill hidden, the click falls on the preview itself and not on its panel; it must be
    // kept there as well.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(2, 2));

    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(surface.events, 0);
}

// Sends a move with no button held directly to `widget`, without hit testing and without moving
// the real pointer. sendEvent returns after delivery, including any passing on to parents, so the
// count can be read at once.
void Move(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(PreviewArea, NoMoveOverItReachesTheWindow) {
    TSurface surface;
    TPreviewArea& preview = *surface.preview;
    // The unpainted corner still belongs to the fill.
    EXPECT_EQ(preview.childAt(1, 1), preview.panel());
    Move(preview.panel(), QPoint(1, 1));
    Move(preview.Label12(), QPoint(3, 3));
    Move(preview.Label14(), QPoint(3, 3));
    preview.SetFillVisible(false);
    // With the panel hidden, the same corner belongs to the preview, which has to stop the move
    // itself.
    Move(&preview, QPoint(1, 1));
    EXPECT_EQ(surface.events, 0);
}

TEST(PreviewArea, ItsPartsCarryTheirNames) {
    TPreviewArea preview;
    // These are the names that findChild matches, so renaming a part breaks lookups by name
    // without any compile error.
    const std::pair<QWidget*, const char*> parts[] = {
        {preview.panel(), "panel"},     {preview.Label9(), "Label9"},
        {preview.Label10(), "Label10"}, {preview.Label11(), "Label11"},
        {preview.Label12(), "Label12"}, {preview.Label14(), "Label14"},
    };
    for (const auto& [widget, name] : parts) {
        EXPECT_EQ(widget->objectName(), name);
    }
}

}  // namespace
