#pragma once
// How assistive technology sees a TRxSlider: a slider with its value, range and step, which it
// can also set, and increase and decrease actions that step as the arrow keys do. The slider
// registers this for itself when the first one is made.

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TRxSlider;

class TRxSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TRxSliderAccessible(TRxSlider* slider);

    // The interface for a TRxSlider, or nullptr for any other object.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    TRxSlider* slider() const;
};
