#include "ui/enter_rgb_dialog.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/window_frame.h"
#include "widgets/accessible_role.h"
#include "widgets/dialog_font.h"

namespace {

constexpr QPoint kFirstPosition{370, 190};
constexpr QSize kClientSize{151, 85};

// Outside a QDialog a push button is neither default nor auto-default; this keeps it so if the
// window ever moves into one, since Enter must not press "Accept".
QPushButton* PlainButton(const char* name, const QString& text, const QRect& geometry,
                         QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// A narrow title bar with only a close box: without the customize hint the window manager
// adds minimise and maximise buttons.
TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle("Enter RGB Value");
    setFont(DialogFont());
    setFixedSize(kClientSize);
    // A top-level window's position is its frame's, as the first showing asks for.
    move(kFirstPosition);
    // Closing this window alone must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A dialog to a reader, though not a modal one: a plain top-level widget reads as a filler.
    SetAccessibleRole(this, QAccessible::Dialog);

    instruction_ = new QLabel("RGB Value must be 6 characters", this);
    instruction_->setObjectName("Label1");
    QFont bold = font();
    bold.setBold(true);
    instruction_->setFont(bold);
    instruction_->setWordWrap(true);
    instruction_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    instruction_->setGeometry(8, 0, 126, 26);

    // Created in tab order: the edit, "Accept", "Cancel".
    digits_ = new QLineEdit(this);
    digits_->setObjectName("Edit1");
    digits_->setGeometry(8, 32, 137, 21);
    // A screen reader hears the instruction with the edit it belongs to.
    digits_->setAccessibleName("RGB Value");
    digits_->setAccessibleDescription(instruction_->text());
    acceptButton_ = PlainButton("Button1", "Accept", QRect(80, 64, 65, 17), this);
    cancelButton_ = PlainButton("Button2", "Cancel", QRect(8, 64, 65, 17), this);
    setTabOrder(digits_, acceptButton_);
    setTabOrder(acceptButton_, cancelButton_);
    digits_->setFocus();

    connect(acceptButton_, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(cancelButton_, &QPushButton::clicked, this, &TForm3::Button2Click);
}

void TForm3::ShowAndRaise() {
    ShowRestoredAndActive(this);
}

void TForm3::Button1Click() {
    emit accepted(digits_->text());
    hide();
}

void TForm3::Button2Click() {
    hide();
}
