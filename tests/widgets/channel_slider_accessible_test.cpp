/*
 * Checks what assistive technology is told about a TRxSlider and what it can do to it. Each test
 * builds its own slider, gets its interface through Accessible, then reads or drives it through
 * the value or action interface and compares the result with the slider itself. No window is
 * shown.
 */
#include "widgets/channel_slider_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include "widgets/channel_slider.h"

namespace {

// Qt's accessibility cache owns the returned interface, so callers must not delete it.
QAccessibleInterface* Accessible(TRxSlider& slider) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&slider);
    EXPECT_NE(iface, nullptr);
    return iface;
}

TEST(ChannelSliderAccessible, IsASliderWithItsValueRangeAndStep) {
    TRxSlider slider;
    slider.setValue(77);
    QAccessibleInterface* iface = Accessible(slider);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_EQ(iface->text(QAccessible::Value), "77");
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 77);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 255);
    EXPECT_EQ(value->minimumStepSize().toInt(), 10);

    // The value interface fetched above is asked again, so limits and step must follow the slider,
    // not stay as they were when it was fetched.
    slider.setRange(16, 240);
    slider.setIncrement(4);
    EXPECT_EQ(value->minimumValue().toInt(), 16);
    EXPECT_EQ(value->maximumValue().toInt(), 240);
    EXPECT_EQ(value->minimumStepSize().toInt(), 4);
}

TEST(ChannelSliderAccessible, SettingTheValueClampsRoundsAndSignalsOnlyRealChanges) {
    struct Case {
        double given;
        int held;
        int changes;
    };
    // Order matters, as one slider runs through them all: 13.2 signals nothing only because 12.6
    // has already left it at 13.
    const Case cases[] = {
        {300, 255, 0},  // already at the top
        {12.6, 13, 1},
        {13.2, 13, 0},
        {-4, 0, 1},
    };
    TRxSlider slider;
    QSignalSpy changed(&slider, &TRxSlider::changed);
    QAccessibleValueInterface* value = Accessible(slider)->valueInterface();
    ASSERT_NE(value, nullptr);
    for (const Case& c : cases) {
        changed.clear();
        value->setCurrentValue(c.given);
        EXPECT_EQ(slider.value(), c.held) << c.given;
        EXPECT_EQ(changed.count(), c.changes) << c.given;
    }
}

TEST(ChannelSliderAccessible, IncreaseAndDecreaseStepAsTheArrowKeys) {
    TRxSlider slider;
    slider.setValue(247);
    QAccessibleActionInterface* actions = Accessible(slider)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::decreaseAction()),
              QStringList{"Left"});
    // Not simply the next ten below: 247 less 10 is 237, which drops to 230. The two steps up then
    // give 240 and 250.
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(slider.value(), 230);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(slider.value(), 250);
}

}  // namespace
