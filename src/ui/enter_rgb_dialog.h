#pragma once
// The "Enter RGB Value" window: six hexadecimal digits typed into a small tool window, handed
// on by "Accept". It is non-modal and, once created, only shown and hidden, so its text and
// position last for the whole run.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the window and brings it to the front, or only brings it to the front when it is
    // visible already.
    void ShowAndRaise();

    // "Accept": reports the typed text, then hides. "Cancel": hides.
    void Button1Click();
    void Button2Click();

signals:
    // The edit's text exactly as typed; the colour is applied before the window hides.
    void accepted(const QString& text);

private:
    QLabel* instruction_;
    QLineEdit* digits_;
    QPushButton* acceptButton_;
    QPushButton* cancelButton_;
};
