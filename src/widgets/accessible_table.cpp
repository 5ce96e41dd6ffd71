/*
 * Presents a grid of plain widgets as a table by hanging its layout on the table widget and
 * building accessible interfaces from it. The factory looks for the layout on the widget itself,
 * which makes it the table, then on its parent, which makes it a header or a cell. The interfaces
 * keep no copy and read the layout back at each question. Headers and cells must therefore be
 * direct children of the table widget.
 */
#include "widgets/accessible_table.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

constexpr const char* kLayoutProperty = "tintorel_accessibleTable";

// The layout, kept on the table widget as a child object so that it lives and dies with it.
class TableLayoutHolder : public QObject {
public:
    // The table becomes the QObject parent and so owns the holder; the object name is what
    // HolderOf() searches for.
    TableLayoutHolder(QWidget* table, AccessibleTableLayout layout)
        : QObject(table), layout_(std::move(layout)) {
        setObjectName(kLayoutProperty);
    }
    const AccessibleTableLayout& Layout() const { return layout_; }

    // The widgets in reading order: the column headers (each once), then row by row its
    // header and its cells.
    QList<QWidget*> ReadingOrder() const {
        // With column headers A, B, B and one row of header H and cells x, y, z, the order is A,
        // B, H, x, y, z: six children, although the table has three columns.
        QList<QWidget*> order;
        for (QWidget* header : layout_.columnHeaders) {
            if (!order.contains(header)) {
                order.append(header);
            }
        }
        for (qsizetype r = 0; r < layout_.rowHeaders.size(); ++r) {
            order.append(layout_.rowHeaders[r]);
            // value() gives an empty list when a row header has no row of cells, so a short
            // `cells` adds nothing instead of reading out of range.
            order.append(layout_.cells.value(r));
        }
        return order;
    }

private:
    AccessibleTableLayout layout_;
};

// Looks at direct children only; a deeper search would make an ancestor of the table pass for a
// table itself. Null gives null, so the parent of a top-level widget can be handed in unchecked.
const TableLayoutHolder* HolderOf(const QObject* table) {
    // Only the holder carries the name.
    return table != nullptr ? static_cast<const TableLayoutHolder*>(table->findChild<QObject*>(
                                  kLayoutProperty, Qt::FindDirectChildrenOnly))
                            : nullptr;
}

QAccessibleInterface* InterfaceOf(QWidget* widget) {
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// A widget's text as a reader hears it: its accessible name, else a label's text.
QString SpokenText(const QWidget* widget) {
    // isHidden() is about this widget's own hidden flag. isVisible() would also be false while the
    // window has not been shown yet, and would silence the whole table until then.
    if (widget->isHidden()) {
        return {};
    }
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The mnemonic mark is not spoken: "&Copy" reads as "Copy".
        return QString(button->text()).remove('&');
    }
    return {};
}

// Offers the same layout in two ways: as a flat list of children in reading order, headers
// included, and as a grid by row and column. The two numberings differ: child 0 is the first
// column header, while cellAt(0, 0) is the first cell of the first row.
class TTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TTableAccessible(QWidget* table) : QAccessibleWidget(table, QAccessible::Table) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast moves the pointer to the table base. Qt gets it as void* and could not correct
        // it later, so a plain `this` would point at the wrong base.
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return static_cast<int>(Order().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> order = Order();
        return index >= 0 && index < order.size() ? InterfaceOf(order[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr
                   ? static_cast<int>(Order().indexOf(qobject_cast<QWidget*>(child->object())))
                   : -1;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const AccessibleTableLayout& l = Layout();
        // The column is checked against the length of its own row, so a row shorter than the
        // header list gives null for the columns it lacks.
        return row >= 0 && row < l.cells.size() && column >= 0 && column < l.cells[row].size()
                   ? InterfaceOf(l.cells[row][column])
                   : nullptr;
    }
    // The grid has no selection: the queries report none and the requests to select or unselect
    // are refused by returning false.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    // A header spanning two columns counts twice here, which keeps the count equal to the number
    // of cells in a row; in the child list it appears once.
    int columnCount() const override { return static_cast<int>(Layout().columnHeaders.size()); }
    int rowCount() const override { return static_cast<int>(Layout().rowHeaders.size()); }
    QString columnDescription(int column) const override {
        const QList<QWidget*>& headers = Layout().columnHeaders;
        return column >= 0 && column < headers.size() ? SpokenText(headers[column]) : QString();
    }
    QString rowDescription(int row) const override {
        const QList<QWidget*>& headers = Layout().rowHeaders;
        return row >= 0 && row < headers.size() ? SpokenText(headers[row]) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // The holder is used without a null check: the factory makes this class only for a widget that
    // has one.
    const AccessibleTableLayout& Layout() const { return HolderOf(widget())->Layout(); }
    QList<QWidget*> Order() const { return HolderOf(widget())->ReadingOrder(); }
};

// A header or a cell of the table: read by its spoken text; a button stays a button.
class TCellAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    // A header passes -1 for the direction it does not belong to. `extent` is above 1 only for a
    // column header listed more than once.
    TCellAccessible(QWidget* widget, QAccessible::Role role, int row, int column, int extent)
        : QAccessibleWidget(widget, role), row_(row), column_(column), extent_(extent) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Headers share this class for their spoken text but do not offer the cell interface, so
        // they are not taken for cells of the grid.
        if (type == QAccessible::TableCellInterface && role() != QAccessible::RowHeader &&
            role() != QAccessible::ColumnHeader) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return SpokenText(widget());
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (qobject_cast<QLabel*>(widget()) != nullptr) {
            s.focusable = false;  // a selectable label takes no keyboard focus here
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()) != nullptr) {
            // The base class here is the one for plain widgets, so the press action is added by
            // hand, and first in the list.
            names.prepend(pressAction());
        }
        return names;
    }
    void doAction(const QString& name) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        // A press on a disabled or hidden button is dropped here and not passed on to the base
        // class. click() makes the button emit its signals as a user's click would.
        if (button != nullptr && name == pressAction()) {
            if (button->isEnabled() && button->isVisible()) {
                button->click();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        const AccessibleTableLayout& l = Layout();
        // The -1 of a row header fails this check and gives an empty list. With headers A, B, B,
        // the cells in columns 1 and 2 both get B.
        if (column_ < 0 || column_ >= l.columnHeaders.size()) {
            return {};
        }
        return {InterfaceOf(l.columnHeaders[column_])};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        const AccessibleTableLayout& l = Layout();
        if (row_ < 0 || row_ >= l.rowHeaders.size()) {
            return {};
        }
        return {InterfaceOf(l.rowHeaders[row_])};
    }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return extent_; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return InterfaceOf(widget()->parentWidget()); }

private:
    // Reads the holder of the parent, as the factory did, so the widget must stay a direct child
    // of the table for as long as this interface is used.
    const AccessibleTableLayout& Layout() const {
        return HolderOf(widget()->parentWidget())->Layout();
    }

    int row_;
    int column_;
    int extent_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // The table test comes first; only a widget without a layout of its own is looked up in its
    // parent's.
    if (HolderOf(widget) != nullptr) {
        return new TTableAccessible(widget);
    }
    const TableLayoutHolder* holder = HolderOf(widget->parentWidget());
    if (holder == nullptr) {
        return nullptr;
    }
    const AccessibleTableLayout& l = holder->Layout();
    // indexOf() finds the first column and count() the span: with A, B, B, the header B gets
    // column 1 and extent 2. This holds only while the repeats stand side by side.
    if (const qsizetype column = l.columnHeaders.indexOf(widget); column >= 0) {
        return new TCellAccessible(widget, QAccessible::ColumnHeader, -1, static_cast<int>(column),
                                   static_cast<int>(l.columnHeaders.count(widget)));
    }
    if (const qsizetype row = l.rowHeaders.indexOf(widget); row >= 0) {
        return new TCellAccessible(widget, QAccessible::RowHeader, static_cast<int>(row), -1, 1);
    }
    // The first match gives the position, so a widget should be listed in one cell only. A child
    // of the table that the layout does not name falls through to null and keeps Qt's own
    // interface.
    for (qsizetype r = 0; r < l.cells.size(); ++r) {
        if (const qsizetype c = l.cells[r].indexOf(widget); c >= 0) {
            const QAccessible::Role role = qobject_cast<QAbstractButton*>(widget) != nullptr
                                               ? QAccessible::Button
                                               : QAccessible::Cell;
            return new TCellAccessible(widget, role, static_cast<int>(r), static_cast<int>(c), 1);
        }
    }
    return nullptr;
}

}  // namespace

void DescribeAccessibleTable(QWidget* table, AccessibleTableLayout layout) {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
    // Gathered before the layout is moved into the holder, because the lists can't be relied on
    // afterwards. A spanning header comes twice, which only repeats the reset below.
    QList<QWidget*> widgets = layout.columnHeaders + layout.rowHeaders;
    for (const QList<QWidget*>& row : layout.cells) {
        widgets += row;
    }
    widgets.prepend(table);
    new TableLayoutHolder(table, std::move(layout));
    // Views made while the widgets were built (a name set, an event sent) are forgotten, so
    // that the next question gets the table's.
    for (QWidget* widget : widgets) {
        // The query makes an interface where none exists yet, and the id is the key Qt stores it
        // under. Deleting by id also removes the stored entry, so `iface` must not be used after
        // it.
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
}
