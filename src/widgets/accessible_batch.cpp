/*
 * Swallows the name, value and text events of a widget tree while a batch lives, then announces
 * once what really differs. The constructor snapshots the root and its descendants and installs
 * Hold as Qt's update handler, which drops those widgets' events and forwards the others at once.
 * The destructor removes the handler, reads the widgets again and sends one event per changed
 * property.
 */
#include "widgets/accessible_batch.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

struct Held {
    // Turns null if the widget is destroyed during the batch, so the destructor skips it.
    QPointer<QWidget> widget;
    QString name;
    QVariant value;
    QString text;
};

// The one batch that holds events; a batch opened inside it adds nothing.
std::unique_ptr<std::vector<Held>>& HeldNow() {
    static std::unique_ptr<std::vector<Held>> held;
    return held;
}

// Without a text interface the result is empty both before and after, so no text change is
// reported.
QString TextOf(QAccessibleInterface* iface) {
    QAccessibleTextInterface* text = iface->textInterface();
    return text != nullptr ? text->text(0, text->characterCount()) : QString();
}

QVariant ValueOf(QAccessibleInterface* iface) {
    QAccessibleValueInterface* value = iface->valueInterface();
    return value != nullptr ? value->currentValue() : QVariant();
}

bool IsHeldBack(const QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::NameChanged:
        case QAccessible::ValueChanged:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
        // Dropped for good: the snapshot holds no caret position to compare at the end.
        case QAccessible::TextCaretMoved:
            break;
        default:
            return false;
    }
    for (const Held& held : *HeldNow()) {
        if (held.widget == event->object()) {
            return true;
        }
    }
    return false;
}

void Forward(QAccessibleEvent* event);

void Hold(QAccessibleEvent* event) {
    if (!IsHeldBack(event)) {
        Forward(event);
    }
}

// Out of the batch for a moment: the platform's bridge is reached only through the default
// path, with no handler installed.
void Forward(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(nullptr);
    // With Hold still installed this call would come straight back to it and recurse without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Hold);
}

}  // namespace

TAccessibleBatch::TAccessibleBatch(QWidget* root) {
    if (HeldNow() || !QAccessible::isActive() || root == nullptr) {
        return;
    }
    auto held = std::make_unique<std::vector<Held>>();
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
            held->push_back(
                {widget, iface->text(QAccessible::Name), ValueOf(iface), TextOf(iface)});
        }
    }
    // Stored before Hold is installed, because IsHeldBack dereferences it unchecked.
    HeldNow() = std::move(held);
    holds_ = true;
    QAccessible::installUpdateHandler(&Hold);
}

TAccessibleBatch::~TAccessibleBatch() {
    if (!holds_) {
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    // The move leaves HeldNow() null, so a later batch can hold events again.
    const std::unique_ptr<std::vector<Held>> held = std::move(HeldNow());
    for (const Held& h : *held) {
        QWidget* widget = h.widget;
        QAccessibleInterface* iface =
            widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        if (iface == nullptr) {
            continue;
        }
        if (iface->text(QAccessible::Name) != h.name) {
            QAccessibleEvent event(widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        // A value going 10, 60, 200 is announced once as 200; one going 10, 60, 10 is not
        // announced.
        if (const QVariant value = ValueOf(iface); value != h.value) {
            QAccessibleValueChangeEvent event(widget, value);
            QAccessible::updateAccessibility(&event);
        }
        // Reported as the whole old text replaced from position 0, however small the difference.
        if (const QString text = TextOf(iface); text != h.text) {
            QAccessibleTextUpdateEvent event(widget, 0, h.text, text);
            QAccessible::updateAccessibility(&event);
        }
    }
}
