#pragma once
// A one-line edit that keeps its selection when the keyboard focus leaves it, so that a
// command run afterwards still finds what the user selected there.

#include <QLineEdit>

class TSelectionKeepingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
