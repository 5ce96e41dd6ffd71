#pragma once
// Assistive technology reads a grid of widgets as a table: a reader moving through it hears
// each cell with its row's and its column's header ("Text on background", "Ratio", "4.47 to
// 1"). The widgets stay what they are on the screen; only their accessible view changes.

#include <QList>

class QWidget;

struct AccessibleTableLayout {
    // One per column; a header spanning two columns is given twice, side by side.
    QList<QWidget*> columnHeaders;
    // One per row, in order.
    QList<QWidget*> rowHeaders;
    // Row by row, one widget per column.
    QList<QList<QWidget*>> cells;
};

// `table` holds every widget named in `layout`. A cell is read by its accessible name, or its
// text where it has none; a hidden cell reads as empty. Buttons keep their role and can be
// pressed. Call while building, before a reader has asked for the widgets; `table`'s
// accessible name names the table.
void DescribeAccessibleTable(QWidget* table, AccessibleTableLayout layout);
