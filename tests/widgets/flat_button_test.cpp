/*
 * Sends synthetic mouse events to two kinds of flat button and checks the clicks they emit, the
 * keyboard focus and the painted pixels. Tests of input put the button in a Host, wait until that
 * window is active, then count clicked signals with a spy set up before the first press. The
 * painting test grabs a bare button instead and compares single pixels between states. Where both
 * kinds are tried, a bool picks the one to build, and each case gets a fresh Host so that no
 * pressed state carries over.
 */
#include "widgets/flat_button.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// A button inside a parent that counts the mouse moves reaching it, beside a focusable edit.
class Host : public QWidget {
public:
    // Takes ownership of the button passed in, which must come from new.
    explicit Host(TSpeedButton* b) : button(b) {
        resize(120, 80);
        button->setParent(this);
        button->move(10, 10);
        edit.setGeometry(60, 10, 50, 20);
    }
    // The button is also a child of this widget. Members are destroyed before the QWidget base, so
    // the pointer deletes the button first and the base no longer finds it among its children to
    // delete.
    std::unique_ptr<TSpeedButton> button;
    QLineEdit edit{this};
};

// Returns void because ASSERT_TRUE needs that. A failure ends only this helper: it marks the test
// failed, but the caller goes on.
void Show(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The mouse gestures of a click, as offsets from the button's middle.
enum class Gesture { ReleaseInside, ReleaseOutside, LeaveAndComeBack };

int Clicks(TSpeedButton& b, Gesture g) {
    QSignalSpy spy(&b, &QAbstractButton::clicked);
    const QPoint inside = b.rect().center();
    // 20 pixels past the right edge at half height, so only the horizontal position puts it
    // outside.
    const QPoint outside(b.width() + 20, b.height() / 2);
    QTest::mousePress(&b, Qt::LeftButton, {}, inside);
    switch (g) {
        case Gesture::ReleaseInside:
            QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
            break;
        case Gesture::ReleaseOutside:
            QTest::mouseMove(&b, outside);
            QTest::mouseRelease(&b, Qt::LeftButton, {}, outside);
            break;
        case Gesture::LeaveAndComeBack:
            QTest::mouseMove(&b, outside);
            QTest::mouseMove(&b, inside);
            QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
            break;
    }
    return spy.count();
}

TEST(FlatButton, ClicksOnlyOnAReleaseInsideAfterAPressInside) {
    struct Case {
        Gesture gesture;
        int clicks;
    };
    const Case cases[] = {
        {Gesture::ReleaseInside, 1},
        {Gesture::ReleaseOutside, 0},
        {Gesture::LeaveAndComeBack, 1},
    };
    for (bool rx : {false, true}) {
        for (const Case& c : cases) {
            Host host(rx ? new TRxSpeedButton : new TSpeedButton);
            Show(host);
            EXPECT_EQ(Clicks(*host.button, c.gesture), c.clicks)
                << (rx ? "nudge" : "glyph") << " button, gesture " << static_cast<int>(c.gesture);
        }
    }
}

TEST(FlatButton, DoubleClickClicksGlyphButtonsTwiceAndNudgeButtonsOnce) {
    struct Case {
        bool rx;
        int clicks;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        Host host(c.rx ? new TRxSpeedButton : new TSpeedButton);
        Show(host);
        TSpeedButton& b = *host.button;
        QSignalSpy spy(&b, &QAbstractButton::clicked);
        // Qt delivers a double-click as press, release, double-click event, release.
        const QPoint at = b.rect().center();
        QTest::mouseClick(&b, Qt::LeftButton, {}, at);
        // Sends the double-click event alone, so the release that ends the gesture has to be sent
        // separately.
        QTest::mouseDClick(&b, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, at);
        EXPECT_EQ(spy.count(), c.clicks) << (c.rx ? "nudge" : "glyph") << " button";
    }
}

TEST(FlatButton, NudgeButtonDoesNotRepeatWhileHeld) {
    Host host(new TRxSpeedButton);
    Show(host);
    QSignalSpy spy(host.button.get(), &QAbstractButton::clicked);
    QTest::mousePress(host.button.get(), Qt::LeftButton);
    // Holding this long gives a button with Qt's default auto-repeat time to click several times;
    // the count of one shows that only the release clicks.
    QTest::qWait(700);
    QTest::mouseRelease(host.button.get(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

TEST(FlatButton, PressLeavesTheFocusWhereItWas) {
    Host host(new TSpeedButton);
    Show(host);
    // The edit must hold the focus before the click, or the last check would prove nothing.
    host.edit.setFocus();
    QTest::mouseClick(host.button.get(), Qt::LeftButton);
    EXPECT_TRUE(host.edit.hasFocus());
}

// Grabbing renders the widget without showing it, so no window has to be active.
QImage Looks(TSpeedButton& b) {
    return b.grab().toImage();
}

TEST(FlatButton, FlatUntilPressedAndGreyWhenDisabled) {
    QPixmap red(24, 24);
    red.fill(Qt::red);
    TSpeedButton b;
    // With this size the middle pixel is (16, 20), and a centred 24 x 24 glyph starts about 4
    // pixels from the left and 8 from the top.
    b.resize(33, 41);
    const QImage bare = Looks(b);
    // The corner is where a frame would show, and (16, 4) lies inside it, so equal pixels mean a
    // plain surface.
    EXPECT_EQ(bare.pixel(0, 0), bare.pixel(16, 4)) << "no frame at rest";
    b.setDown(true);
    EXPECT_NE(Looks(b).pixel(0, 0), bare.pixel(16, 4)) << "a frame while pressed";
    b.setDown(false);

    b.setGlyph(QIcon(red));
    const QImage enabled = Looks(b);
    EXPECT_EQ(enabled.pixelColor(16, 20), QColor(Qt::red)) << "the glyph sits in the middle";
    b.setEnabled(false);
    EXPECT_NE(Looks(b).pixelColor(16, 20), QColor(Qt::red));
}

}  // namespace
