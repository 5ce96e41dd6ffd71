/*
 * Drives the About box as a user would, through Show, mouse clicks and key presses, and then
 * inspects its public child widgets. Every test builds its own box from a function that supplies
 * the logo, so nothing carries over between tests. As these are real Qt widgets, the application
 * object must exist before any test runs. The checks cover where the box appears, when the logo is
 * made, how the panel is drawn and what a screen reader is told.
 */
#include "shell/about_box.h"

#include <QAccessible>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsOnceAndReturnsWhereItWasLeft) {
    TAboutBox box{[] { return QPixmap(); }};
    EXPECT_FALSE(box.isVisible());
    box.Show();
    ASSERT_TRUE(box.isVisible());
    EXPECT_FALSE(box.isModal());
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.size(), QSize(233, 171));
    EXPECT_EQ(box.ProductName->text(), "Tintorel");
    EXPECT_EQ(box.Version->text(), "Version: 1.0");

    // A box starts centred when first shown, so moving it off centre reveals whether a second Show
    // centres it again.
    box.move(40, 30);
    const QPoint left = box.pos();
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    box.Show();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.pos(), left);
}

TEST(AboutBox, PaintsItsLogoOnlyWhenFirstShown) {
    // Zero after construction shows that the logo is not made until it is needed; one after the
    // second Show shows that the first pixmap is kept.
    int painted = 0;
    TAboutBox box{[&painted] {
        ++painted;
        QPixmap logo(4, 4);
        logo.fill(Qt::red);
        return logo;
    }};
    EXPECT_EQ(painted, 0);
    box.Show();
    box.close();
    box.Show();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(4, 4));
}

TEST(AboutBox, UsesTheWindowsFontAndStartsCentredOnTheScreen) {
    TAboutBox box{[] { return QPixmap(); }};
    // QFont reports the family that was asked for, so this holds even where that font is not
    // installed.
    EXPECT_EQ(box.font().family(), "MS Sans Serif");
    EXPECT_EQ(box.font().pixelSize(), 11);
    EXPECT_EQ(box.ProductName->font().pixelSize(), 11);
    box.Show();
    // Without a window manager to tell the frame, the box itself is centred.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The division drops the half pixel: on a screen 800 wide, (800 - 233) / 2 gives 283.
    EXPECT_EQ(box.geometry().topLeft(),
              QPoint((screen.width() - 233) / 2, (screen.height() - 171) / 2));
}

TEST(AboutBox, PanelIsAnEtchedRingOfALoweredAndARaisedBevel) {
    TAboutBox box{[] { return QPixmap(); }};
    box.Show();
    const QImage shot = box.Panel1->grab().toImage();
    const QPalette& palette = box.Panel1->palette();
    const QRgb dark = palette.color(QPalette::Dark).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const int right = shot.width() - 1;
    const int bottom = shot.height() - 1;
    // Sampling at the middle of each side stays clear of the corners, where dark and light lines
    // meet.
    const int midX = shot.width() / 2;
    const int midY = shot.height() / 2;
    struct Pixel {
        QPoint at;
        QRgb expected;
    };
    // Outer ring: shadow top and left, light bottom and right; the inner ring the other way.
    const Pixel pixels[] = {
        {{midX, 0}, dark},          {{0, midY}, dark},         {{midX, bottom}, light},
        {{right, midY}, light},     {{midX, 1}, light},        {{1, midY}, light},
        {{midX, bottom - 1}, dark}, {{right - 1, midY}, dark},
    };
    for (const Pixel& p : pixels) {
        // Setting the alpha bits on both sides leaves just the red, green and blue to be compared.
        EXPECT_EQ(shot.pixel(p.at) | 0xFF000000u, p.expected | 0xFF000000u)
            << p.at.x() << "," << p.at.y();
    }
    EXPECT_EQ(box.Panel1->frameWidth(), 2);
}

// A reader finds the logo by name and the texts and button beside it, without the empty frame
// they lie on.
TEST(AboutBox, AReaderFindsTheLogoTheTextsAndTheButton) {
    TAboutBox box{[] {
        QPixmap logo(4, 4);
        logo.fill(Qt::red);
        return logo;
    }};
    box.Show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), "About");
    QStringList children;
    // Order matters here, as it is the order in which a reader meets the items. An extra level for
    // the panel would hide them from this loop, which looks at direct children alone.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        children << QString("%1 %2").arg(child->role()).arg(child->text(QAccessible::Name));
    }
    const QStringList expected = {
        QString("%1 Tintorel logo").arg(QAccessible::Graphic),
        QString("%1 Tintorel").arg(QAccessible::StaticText),
        QString("%1 Version: 1.0").arg(QAccessible::StaticText),
        QString("%1 OK").arg(QAccessible::Button),
    };
    // Joined into plain strings, both lists can be read in the failure output.
    EXPECT_EQ(children.join(", ").toStdString(), expected.join(", ").toStdString());
    // Still on the panel, where they were.
    EXPECT_EQ(box.Image1->geometry(), QRect(16, 16, 81, 65));
    EXPECT_EQ(box.ProductName->pos(), QPoint(120, 24));
}

TEST(AboutBox, AMinimisedBoxComesBackNormalOnShow) {
    TAboutBox box{[] { return QPixmap(); }};
    box.Show();
    // Making a minimised Qt window visible does not by itself clear that state, so Show has to do
    // it.
    box.setWindowState(Qt::WindowMinimized);
    box.Show();
    EXPECT_FALSE(box.isMinimized());
    EXPECT_TRUE(box.isVisible());
}

TEST(AboutBox, EnterPressesOk) {
    TAboutBox box{[] { return QPixmap(); }};
    box.Show();
    // The key goes to the dialog and not to the button; QDialog passes Return on to its default
    // button.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
