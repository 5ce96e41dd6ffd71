#pragma once
// The "Enter RGB Value" window: six hexadecimal digits typed into a small tool window, applied
// to the three channel sliders on "Accept". It is non-modal and, once created, only shown and
// hidden, so its text and position last for the whole run.

#include <array>
#include <string>
#include <string_view>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TRxSlider;

// The six one-character strings Accept converts, in order: characters 1 to 6 of `text`
// (UTF-8), or 2 to 7 when it begins with "#"; a position past the end gives "". Characters are
// passed exactly as typed, whatever they are.
std::array<std::string, 6> HexEntryCharacters(std::string_view text);

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // The sliders Accept sets (the main window's); until given, Accept only hides the window.
    void SetChannelSliders(TRxSlider* red, TRxSlider* green, TRxSlider* blue);

    // Shows the window and brings it to the front, or only brings it to the front when it is
    // visible already.
    void ShowAndRaise();

    // "Accept": red, green and blue pairs, each set through its slider before the next pair is
    // read, then hides. "Cancel": hides.
    void Button1Click();
    void Button2Click();

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TRxSlider* red_ = nullptr;
    TRxSlider* green_ = nullptr;
    TRxSlider* blue_ = nullptr;
};
