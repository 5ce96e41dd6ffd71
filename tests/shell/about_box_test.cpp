#include "shell/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsOnceAndReturnsWhereItWasLeft) {
    TAboutBox box{QPixmap()};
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

TEST(AboutBox, EnterPressesOk) {
    TAboutBox box{QPixmap()};
    box.Show();
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
