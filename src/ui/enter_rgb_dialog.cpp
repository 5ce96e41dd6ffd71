#include "ui/enter_rgb_dialog.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/hex_to_int.h"
#include "platform/channel_slider.h"

namespace {

constexpr QPoint kFirstPosition{370, 190};
constexpr QSize kClientSize{151, 85};

// UTF-8 continuation bytes carry on the character before them.
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

QFont DialogFont() {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Outside a QDialog a push button is neither default nor auto-default; this keeps it so if the
// window ever moves into one, since Enter must not press "Accept".
QPushButton* PlainButton(const QString& text, const QRect& geometry, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

std::array<std::string, 6> HexEntryCharacters(std::string_view text) {
    // The hex field shows "#RRGGBB"; taking its text as it stands reads the digits after "#".
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    std::array<std::string, 6> characters;
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(text[i]) && i > 0 && ++index == characters.size()) {
            break;
        }
        characters[index] += text[i];
    }
    return characters;
}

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

    Label1 = new QLabel("RGB Value must be 6 characters", this);
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(8, 0, 126, 26);

    // Created in tab order: the edit, "Accept", "Cancel".
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 32, 137, 21);
    Button1 = PlainButton("Accept", QRect(80, 64, 65, 17), this);
    Button2 = PlainButton("Cancel", QRect(8, 64, 65, 17), this);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    Edit1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

void TForm3::SetChannelSliders(TRxSlider* red, TRxSlider* green, TRxSlider* blue) {
    red_ = red;
    green_ = green;
    blue_ = blue;
}

void TForm3::ShowAndRaise() {
    if (!isVisible()) {
        show();
        activateWindow();
    }
    raise();
}

void TForm3::Button1Click() {
    const std::array<std::string, 6> c = HexEntryCharacters(Edit1->text().toStdString());
    // Each set refreshes the window at once through the slider's change signal, so the
    // channels go in one at a time, in this order.
    if (red_ != nullptr && green_ != nullptr && blue_ != nullptr) {
        red_->setValue(HexPairToInt(c[0], c[1]));
        green_->setValue(HexPairToInt(c[2], c[3]));
        blue_->setValue(HexPairToInt(c[4], c[5]));
    }
    hide();
}

void TForm3::Button2Click() {
    hide();
}
