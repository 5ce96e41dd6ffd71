#include "shell/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "desktop/window_frame.h"
#include "shell/version.h"
#include "widgets/accessible_role.h"
#include "widgets/dialog_font.h"

TAboutBox::TAboutBox(std::function<QPixmap()> logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      logo_(std::move(logo)) {
    setWindowTitle("About");
    setFixedSize(233, 171);
    setModal(false);
    setFont(DialogFont());

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 217, 121);
    // An etched ring: a lowered outer bevel around a raised inner one, a pixel each.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    // The panel's contents lie on it but belong to the box, so that a reader finds them
    // without an empty frame around them; their places are the panel's.
    SetDecorative(Panel1);
    const QPoint inPanel = Panel1->pos();

    Image1 = new QLabel(this);
    Image1->setGeometry(QRect(inPanel + QPoint(8, 8), QSize(81, 65)));
    Image1->setScaledContents(true);
    Image1->setAccessibleName("Tintorel logo");

    ProductName = new QLabel("Tintorel", this);
    ProductName->move(inPanel + QPoint(112, 16));
    ProductName->adjustSize();

    Version = new QLabel(QString("Version: ") + kProgramVersion, this);
    Version->move(inPanel + QPoint(112, 40));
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
        // The frame the window manager adds is centred with the box, never above or left of
        // the screen's origin.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize outer = size().grownBy(NormalFrameMargins(this));
        const QPoint topLeft(
            std::max(screen.left(), screen.left() + (screen.width() - outer.width()) / 2),
            std::max(screen.top(), screen.top() + (screen.height() - outer.height()) / 2));
        SetOuterGeometry(this, QRect(topLeft, outer));
        placed_ = true;
    }
    ShowRestoredAndActive(this);
    OKButton->setFocus();
}

void TAboutBox::OKButtonClick() {
    close();
}
