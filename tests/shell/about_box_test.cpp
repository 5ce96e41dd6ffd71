#include "shell/about_box.h"

#include <QLabel>
#include <QPushButton>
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

    box.move(40, 30);
    const QPoint left = box.pos();
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    box.Show();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.pos(), left);
}

TEST(AboutBox, PaintsItsLogoOnlyWhenFirstShown) {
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

TEST(AboutBox, EnterPressesOk) {
    TAboutBox box{[] { return QPixmap(); }};
    box.Show();
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
