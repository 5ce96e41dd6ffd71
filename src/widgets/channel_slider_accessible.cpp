/*
 * Shows the slider to assistive technology as a number with a range, a step and two actions. It
 * holds no state: questions read the slider, and changes go through its setValue(), so they are
 * clamped, announced and signalled as a key press would be.
 */
#include "widgets/channel_slider_accessible.h"

#include "widgets/channel_slider.h"

TRxSliderAccessible::TRxSliderAccessible(TRxSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

QAccessibleInterface* TRxSliderAccessible::Factory(const QString& className, QObject* object) {
    // Qt tries the object's own class name and then those of its base classes, so a subclass of
    // the slider matches too and the cast below holds.
    if (className == QLatin1String(TRxSlider::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType()) {
        return new TRxSliderAccessible(static_cast<TRxSlider*>(object));
    }
    return nullptr;
}

TRxSlider* TRxSliderAccessible::slider() const {
    return static_cast<TRxSlider*>(widget());
}

void* TRxSliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString TRxSliderAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return QString::number(slider()->value());
    }
    return QAccessibleWidget::text(t);
}

QVariant TRxSliderAccessible::currentValue() const {
    return slider()->value();
}

// 12.6 becomes 13. A value that is no number converts to 0 and is then clamped into the range.
void TRxSliderAccessible::setCurrentValue(const QVariant& value) {
    // Readers may send a fraction; the slider holds whole values and clamps them itself.
    slider()->setValue(qRound(value.toDouble()));
}

QVariant TRxSliderAccessible::maximumValue() const {
    return slider()->maxValue();
}

QVariant TRxSliderAccessible::minimumValue() const {
    return slider()->minValue();
}

QVariant TRxSliderAccessible::minimumStepSize() const {
    return slider()->increment();
}

QStringList TRxSliderAccessible::actionNames() const {
    return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
}

void TRxSliderAccessible::doAction(const QString& actionName) {
    TRxSlider* s = slider();
    if (actionName == increaseAction()) {
        // With range 0 to 255 and increment 10, 247 goes to 250 and then to 255, where it stays.
        s->setValue(s->stepUpFrom(s->value()));
    } else if (actionName == decreaseAction()) {
        s->setValue(s->stepDownFrom(s->value()));
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

// These are the keys whose handlers take the same steps as the two actions.
QStringList TRxSliderAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == increaseAction()) {
        return {QStringLiteral("Right")};
    }
    if (actionName == decreaseAction()) {
        return {QStringLiteral("Left")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
