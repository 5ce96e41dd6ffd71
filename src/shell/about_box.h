#pragma once
// The About box: created hidden once, shown non-modally on request, hidden by OK or its close
// button, and reappearing where the user left it.

#include <QDialog>
#include <QPixmap>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // The logo is painted on the first Show: a hidden box costs start-up nothing.
    explicit TAboutBox(std::function<QPixmap()> logo, QWidget* parent = nullptr);

    // Makes the box visible and brings it to the front; centred on the screen the first time.
    void Show();

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;

private:
    void OKButtonClick();

    std::function<QPixmap()> logo_;
    bool placed_ = false;
};
