/*
 * Marks widgets with dynamic properties and answers Qt's requests for accessible interfaces from
 * those marks. A stored role, or a decorative child, gives the widget an interface that filters
 * its own child list; for other widgets the factory returns null and leaves the choice to Qt. Qt
 * keeps an interface once made, so the marks must be set before the first query.
 */
#include "widgets/accessible_role.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QFocusFrame>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kRoleProperty = "tintorel_accessibleRole";
constexpr const char* kDecorativeProperty = "tintorel_decorative";
constexpr const char* kHasDecorationProperty = "tintorel_hasDecorativeChildren";

bool IsDecorative(const QObject* object) {
    return object->property(kDecorativeProperty).toBool();
}

// A widget with its role, listing the children a reader should find: the same ones Qt lists,
// less the decorative ones.
class TRoleAccessible : public QAccessibleWidget {
public:
    TRoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    // An object that is no widget casts to null, which the list never holds, so it gives -1 as
    // well.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // Built afresh on each call, so count, index and lookup follow widgets added or marked later.
    QList<QWidget*> Children() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w != nullptr && !w->isWindow() && !qobject_cast<QFocusFrame*>(w) &&
                !qobject_cast<QMenu*>(w) && !IsDecorative(w)) {
                children.append(w);
            }
        }
        return children;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // An explicit role wins over the decoration mark. Validity is tested, not the number, because
    // a role stored as 0 is still a role.
    const QVariant role = widget->property(kRoleProperty);
    if (role.isValid()) {
        return new TRoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    }
    if (widget->property(kHasDecorationProperty).toBool()) {
        // The role Qt gives these classes of its own.
        const bool dialog = qobject_cast<QDialog*>(widget) != nullptr;
        return new TRoleAccessible(widget, dialog ? QAccessible::Dialog : QAccessible::Client);
    }
    return nullptr;
}

void InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    InstallFactory();
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void SetDecorative(QWidget* widget) {
    InstallFactory();
    widget->setProperty(kDecorativeProperty, true);
    // Without this mark the parent would keep Qt's own interface, which still lists the decorative
    // widget.
    if (QWidget* parent = widget->parentWidget()) {
        parent->setProperty(kHasDecorationProperty, true);
    }
}
