#include "shell/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TAboutBox::TAboutBox(std::function<QPixmap()> logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      logo_(std::move(logo)) {
    setWindowTitle("About");
    setFixedSize(233, 171);
    setModal(false);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 217, 121);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(8, 8, 81, 65);
    Image1->setScaledContents(true);

    ProductName = new QLabel("Tintorel", Panel1);
    ProductName->move(112, 16);
    ProductName->adjustSize();

    Version = new QLabel("Version: 1.0", Panel1);
    Version->move(112, 40);
    Version->adjustSize();

    OKButton = new QPushButton("OK", this);
    OKButton->setGeometry(79, 140, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::Show() {
    if (logo_) {
        Image1->setPixmap(logo_());
        logo_ = nullptr;
    }
    if (!placed_) {
        // Centred on the screen, never above or left of its origin.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move(std::max(screen.left(), screen.center().x() - width() / 2),
             std::max(screen.top(), screen.center().y() - height() / 2));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    OKButton->setFocus();
}

void TAboutBox::OKButtonClick() {
    close();
}
