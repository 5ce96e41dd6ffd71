#include "widgets/channel_slider.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "support/on_screen.h"
#include "support/paint_spy.h"

namespace {

// A slider as the program places it, inside a parent that counts the mouse moves reaching it.
class Host : public QWidget {
public:
    Host() {
        resize(200, 60);
        slider.setGeometry(10, 10, 145, 25);
        other.setGeometry(10, 35, 145, 25);
    }
    TRxSlider slider{this};
    TRxSlider other{this};
};

class ShownSlider : public ::testing::Test {
protected:
    void SetUp() override {
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // Releases what a test left pressed, so the next one starts clean.
    void TearDown() override { QTest::mouseRelease(&slider(), Qt::LeftButton, {}, {1, 12}); }
    TRxSlider& slider() { return host.slider; }
    void press(int x) { QTest::mousePress(&slider(), Qt::LeftButton, {}, {x, 12}); }
    void release(int x) { QTest::mouseRelease(&slider(), Qt::LeftButton, {}, {x, 12}); }
    void drag(int x) { QTest::mouseMove(&slider(), {x, 12}); }
    // Spins the event loop until `done` or the time is up.
    template <typename F>
    bool waitFor(F done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QTest::qWait(10);
        }
        return done();
    }
    Host host;
};

TEST(ChannelSlider, StartsAtTheTopOfAByteRange) {
    TRxSlider s;
    EXPECT_EQ(s.minValue(), 0);
    EXPECT_EQ(s.maxValue(), 255);
    EXPECT_EQ(s.value(), 255);
    EXPECT_EQ(s.size(), QSize(145, 25));
}

TEST(ChannelSlider, SetValueClampsAndSignalsOnlyRealChanges) {
    TRxSlider s;
    QSignalSpy spy(&s, &TRxSlider::changed);
    // What building the window does: the values it sets are the ones already held.
    s.setRange(0, 255);
    s.setValue(255);
    s.setValue(300);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(s.value(), 255);

    s.setValue(-5);
    s.setValue(0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);

    s.setValue(77);
    s.setRange(0, 50);  // narrowing the range clamps the held value
    EXPECT_EQ(s.value(), 50);
    EXPECT_EQ(spy.count(), 3);
}

TEST(ChannelSlider, KeysStepToTheNeighbouringMultipleOfTen) {
    struct Case {
        int start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const Case cases[] = {
        {255, Qt::Key_Left, {}, 240},
        {247, Qt::Key_Left, {}, 230},
        {240, Qt::Key_Left, {}, 230},
        {5, Qt::Key_Left, {}, 0},
        {0, Qt::Key_Left, {}, 0},
        {247, Qt::Key_Right, {}, 250},
        {250, Qt::Key_Right, {}, 255},
        {0, Qt::Key_Right, {}, 10},
        {255, Qt::Key_Right, {}, 255},
        {128, Qt::Key_Home, {}, 0},
        {128, Qt::Key_End, {}, 255},
        {128, Qt::Key_Up, {}, 128},
        {128, Qt::Key_Down, {}, 128},
        {128, Qt::Key_PageUp, {}, 128},
        {128, Qt::Key_PageDown, {}, 128},
        // Keypad arrows carry a flag but no modifier key.
        {128, Qt::Key_Left, Qt::KeypadModifier, 110},
        // Any modifier key held disables them.
        {128, Qt::Key_Left, Qt::ShiftModifier, 128},
        {128, Qt::Key_Right, Qt::ControlModifier, 128},
        {128, Qt::Key_Home, Qt::AltModifier, 128},
        {128, Qt::Key_End, Qt::MetaModifier, 128},
    };
    for (const Case& c : cases) {
        TRxSlider s;
        s.setValue(c.start);
        QTest::keyClick(&s, c.key, c.modifiers);
        EXPECT_EQ(s.value(), c.expected) << "from " << c.start << " key " << c.key;
    }
}

TEST(ChannelSlider, KeyStepAtTheEndSignalsNothing) {
    TRxSlider s;
    QSignalSpy spy(&s, &TRxSlider::changed);
    QTest::keyClick(&s, Qt::Key_Right);
    QTest::keyClick(&s, Qt::Key_End);
    EXPECT_EQ(spy.count(), 0);
}

TEST(ChannelSlider, ThumbOffsetsMapOntoValues) {
    struct Case {
        int minValue, maxValue;
        int offset;
        int value;
    };
    const Case cases[] = {
        {0, 255, 6, 0},
        {0, 255, 7, 2},     // 1.99
        {0, 255, 69, 126},  // 125.51
        {0, 255, 70, 128},  // 127.5, the one exact half of this range
        {0, 255, 71, 129},  // 129.49
        {0, 255, 133, 253},
        {0, 255, 134, 255},
        {0, 255, 0, 0},  // outside the travel: clamped
        {0, 255, 200, 255},
        // Small ranges show the halves going to the even neighbour.
        {0, 2, 38, 0},     // 0.5
        {0, 2, 102, 2},    // 1.5
        {0, 1, 70, 0},     // 0.5
        {10, 12, 38, 10},  // 10.5
    };
    for (const Case& c : cases) {
        TRxSlider s;
        s.setRange(c.minValue, c.maxValue);
        EXPECT_EQ(s.valueForOffset(c.offset), c.value)
            << c.minValue << ".." << c.maxValue << " offset " << c.offset;
    }
}

TEST(ChannelSlider, ValuesPlaceTheThumb) {
    struct Case {
        int value;
        int offset;
    };
    const Case cases[] = {{0, 6}, {1, 7}, {2, 7}, {128, 70}, {129, 71}, {254, 133}, {255, 134}};
    TRxSlider s;
    for (const Case& c : cases) {
        EXPECT_EQ(s.thumbOffsetFor(c.value), c.offset) << "value " << c.value;
    }
    s.setValue(128);
    EXPECT_EQ(s.thumbRect().left(), 70);
    EXPECT_EQ(s.thumbRect().width(), TRxSlider::kThumbWidth);
}

TEST(ChannelSlider, DraggingReachesEvenValuesUpTo128AndOddValuesAbove) {
    TRxSlider s;
    std::set<int> reached;
    for (int offset = 6; offset <= 134; ++offset) {
        const int v = s.valueForOffset(offset);
        reached.insert(v);
        EXPECT_EQ(s.thumbOffsetFor(v), offset) << "the thumb stays where it was dropped";
    }
    std::set<int> expected;
    for (int v = 0; v <= 255; ++v) {
        if ((v <= 128) == (v % 2 == 0)) {
            expected.insert(v);
        }
    }
    EXPECT_EQ(reached.size(), 129u);
    EXPECT_EQ(reached, expected);
}

TEST_F(ShownSlider, DraggingTheThumbChangesTheValueLive) {
    QSignalSpy spy(&slider(), &TRxSlider::changed);
    press(136);  // thumb at 134..138, grabbed 2 pixels in
    EXPECT_TRUE(slider().isDragging());
    EXPECT_EQ(spy.count(), 0) << "a press on the thumb does not step";
    drag(72);  // left edge 70
    EXPECT_EQ(slider().value(), 128);
    EXPECT_EQ(slider().thumbRect().left(), 70);
    drag(72);
    drag(73);  // left edge 71
    EXPECT_EQ(slider().value(), 129);
    drag(-40);  // the thumb stops at the end of its travel
    EXPECT_EQ(slider().value(), 0);
    EXPECT_EQ(slider().thumbRect().left(), 6);
    release(-40);
    EXPECT_FALSE(slider().isDragging());
    drag(100);
    EXPECT_EQ(slider().value(), 0) << "moves after the release do not drag";
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 128);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 129);
}

// The groove and thumb take their colours from the palette as it stands, through every change
// of palette, state and bevel.
TEST_F(ShownSlider, PaintsTheGrooveAndThumbInThePalettesCurrentColours) {
    slider().setValue(0);  // thumb columns 6..10, rows 3..21
    auto colourAt = [&](int x, int y) {
        return QColor(slider().grab().toImage().pixel(x, y)).name().toStdString();
    };
    auto name = [](const QColor& colour) { return colour.name().toStdString(); };
    auto check = [&](const char* what, const QPalette& pal, QPalette::ColorGroup group) {
        SCOPED_TRACE(what);
        const bool deep = slider().edgeSize() == 2;
        EXPECT_EQ(colourAt(70, 12), name(pal.color(group, QPalette::Base))) << "groove";
        EXPECT_EQ(colourAt(70, 9), name(pal.color(group, deep ? QPalette::Mid : QPalette::Dark)))
            << "groove's top edge";
        const auto face = slider().isDragging() ? QPalette::Midlight : QPalette::Button;
        EXPECT_EQ(colourAt(7, 12), name(pal.color(group, face))) << "thumb";
    };
    check("as it comes", slider().palette(), QPalette::Active);

    QPalette pal = slider().palette();
    pal.setColor(QPalette::Base, QColor(200, 30, 60));
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(10, 90, 10));
    pal.setColor(QPalette::Disabled, QPalette::Mid, QColor(0, 0, 200));
    slider().setPalette(pal);
    check("a new palette", pal, QPalette::Active);
    slider().setEdgeSize(1);
    check("a shallow bevel", pal, QPalette::Active);
    press(8);
    check("dragged", pal, QPalette::Active);
    release(8);
    slider().setEdgeSize(2);
    slider().setEnabled(false);
    check("disabled", pal, QPalette::Disabled);
}

// A value change moves the thumb half a pixel at most: only the columns it left and took are
// painted, none where it stays, and the slider then looks as a fresh paint of it would.
TEST_F(ShownSlider, AValueChangeRepaintsOnlyTheColumnsTheThumbCrosses) {
    slider().setValue(128);  // thumb at 70..74
    QApplication::processEvents();
    tintorel_test::TPaintSpy spy(&slider());
    struct Step {
        int value;
        QList<QRect> painted;
    };
    const Step steps[] = {
        {127, {}},                      // still at 70
        {129, {QRect(70, 0, 6, 25)}},   // to 71
        {200, {QRect(71, 0, 40, 25)}},  // to 106
    };
    for (const Step& step : steps) {
        spy.Clear();
        slider().setValue(step.value);
        QApplication::processEvents();
        EXPECT_EQ(spy.bounds, step.painted) << "to " << step.value;
    }
    host.other.setValue(200);
    EXPECT_TRUE(tintorel_test::OnScreen(slider()) == tintorel_test::OnScreen(host.other));
}

TEST_F(ShownSlider, DraggingRepaintsTheThumbsColumnsAndEndsLookingAsAFreshPaint) {
    tintorel_test::TPaintSpy spy(&slider());
    press(136);
    QApplication::processEvents();
    spy.Clear();
    drag(100);  // left edge 134 to 98
    QApplication::processEvents();
    EXPECT_EQ(spy.bounds, QList<QRect>{QRect(98, 0, 41, 25)});
    release(100);
    host.other.setValue(slider().value());
    EXPECT_TRUE(tintorel_test::OnScreen(slider()) == tintorel_test::OnScreen(host.other));
}

TEST_F(ShownSlider, TrackPressStepsAtOnceThenEvery400MsUntilTheThumbReachesTheMouse) {
    slider().setValue(80);  // thumb at 46..50
    press(40);
    EXPECT_EQ(slider().value(), 70);  // thumb at 41..45
    QTest::qWait(TRxSlider::kRepeatMs / 2);
    EXPECT_EQ(slider().value(), 70) << "no repeat before the interval";
    EXPECT_TRUE(waitFor([&] { return slider().value() == 60; }, TRxSlider::kRepeatMs));
    // The thumb (36..40) now lies under the mouse: no further steps.
    QTest::qWait(TRxSlider::kRepeatMs + 100);
    EXPECT_EQ(slider().value(), 60);
}

TEST_F(ShownSlider, TrackRepeatStopsOnReleaseAndWhenTheMouseCrossesTheThumb) {
    press(10);
    EXPECT_EQ(slider().value(), 240);
    release(10);
    press(140);  // right of the thumb at 126..130
    EXPECT_EQ(slider().value(), 250);
    drag(20);  // held, but now on the other side
    QTest::qWait(TRxSlider::kRepeatMs + 100);
    EXPECT_EQ(slider().value(), 250);
    release(20);
    press(10);
    release(10);
    QTest::qWait(TRxSlider::kRepeatMs + 100);
    EXPECT_EQ(slider().value(), 240);
}

// Every change of a mouse action comes between its pressed and released signals.
TEST_F(ShownSlider, AMouseActionIsBracketedByPressedAndReleased) {
    QStringList log;
    QObject::connect(&slider(), &TRxSlider::pressed, [&] { log << "pressed"; });
    QObject::connect(&slider(), &TRxSlider::released, [&] { log << "released"; });
    QObject::connect(&slider(), &TRxSlider::changed, [&](int v) { log << QString::number(v); });
    press(136);  // the thumb
    drag(72);
    release(72);
    press(140);  // the track right of the thumb, which now sits at 70..74
    release(140);
    release(140);  // a release with nothing pressed ends nothing
    press(10);
    host.other.setFocus();  // a box taking the focus ends the action too
    release(10);
    EXPECT_EQ(log, (QStringList{"pressed", "128", "released", "pressed", "130", "released",
                                "pressed", "120", "released"}));
}

TEST_F(ShownSlider, SecondPressOfADoubleClickDoesNothing) {
    // Qt delivers the second press of a double-click as a double-click event.
    press(10);
    release(10);
    QTest::mouseDClick(&slider(), Qt::LeftButton, {}, {10, 12});
    release(10);
    EXPECT_EQ(slider().value(), 240);
    QTest::mouseDClick(&slider(), Qt::LeftButton, {}, {TRxSlider::kTrackMargin + 2, 12});
    EXPECT_FALSE(slider().isDragging());
}

TEST_F(ShownSlider, PressFocusesAndArrowsKeepTheFocusWhileTabMovesOn) {
    host.other.setFocus();
    press(136);
    release(136);
    EXPECT_TRUE(slider().hasFocus());
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(&slider(), key);
        EXPECT_TRUE(slider().hasFocus()) << "key " << key;
    }
    QTest::keyClick(&slider(), Qt::Key_Tab);
    EXPECT_TRUE(host.other.hasFocus());
}

}  // namespace
