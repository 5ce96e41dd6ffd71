#include "ui/enter_rgb_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "platform/channel_slider.h"

namespace {

TEST(HexEntryCharacters, TakesTheFirstSixCharactersOrTheSixAfterAHash) {
    using Six = std::array<std::string, 6>;
    struct Case {
        const char* text;
        Six characters;
    };
    const Case cases[] = {
        {"FF8000", {"F", "F", "8", "0", "0", "0"}},
        {"FF8000AB", {"F", "F", "8", "0", "0", "0"}},
        {"#FF8000", {"F", "F", "8", "0", "0", "0"}},
        {"#FF8000AB", {"F", "F", "8", "0", "0", "0"}},
        {"ff 80", {"f", "f", " ", "8", "0", ""}},
        {"F", {"F", "", "", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
        {"#", {"", "", "", "", "", ""}},
        {"##12", {"#", "1", "2", "", "", ""}},
        {" #FF", {" ", "#", "F", "F", "", ""}},
        // A character typed outside ASCII stays one character, however many bytes it takes.
        {"\xC3\xA9"
         "12\xE2\x82\xAC"
         "45X",
         {"\xC3\xA9", "1", "2", "\xE2\x82\xAC", "4", "5"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexEntryCharacters(c.text), c.characters) << '"' << c.text << '"';
    }
}

// Three channel sliders whose change signals stand in for the window's refresh, which shows
// the working colour in the hex field.
struct Channels {
    Channels() {
        for (TRxSlider* s : {&red, &green, &blue}) {
            QObject::connect(s, &TRxSlider::changed, [this] { refreshes.push_back(Hex()); });
        }
    }
    QString Hex() const {
        return QString::asprintf("#%02X%02X%02X", red.value(), green.value(), blue.value());
    }
    TRxSlider red, green, blue;
    std::vector<QString> refreshes;
};

class EnterRgbDialog : public ::testing::Test {
protected:
    EnterRgbDialog() { form.SetChannelSliders(&channels.red, &channels.green, &channels.blue); }
    void Show() {
        form.ShowAndRaise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    Channels channels;
    TForm3 form;
};

TEST_F(EnterRgbDialog, HasItsCaptionFrameAndControls) {
    EXPECT_EQ(form.windowTitle(), "Enter RGB Value");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.minimumSize(), QSize(151, 85));
    EXPECT_EQ(form.maximumSize(), QSize(151, 85));
    EXPECT_EQ(form.font().pixelSize(), 11);

    struct Control {
        QWidget* widget;
        QRect geometry;
        QString text;
    };
    const Control controls[] = {
        {form.Label1, {8, 0, 126, 26}, "RGB Value must be 6 characters"},
        {form.Edit1, {8, 32, 137, 21}, ""},
        {form.Button2, {8, 64, 65, 17}, "Cancel"},
        {form.Button1, {80, 64, 65, 17}, "Accept"},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.text.toStdString();
        EXPECT_EQ(c.widget->property("text").toString(), c.text);
    }
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_TRUE(form.Label1->wordWrap());
    EXPECT_FALSE(form.Button1->isDefault() || form.Button1->autoDefault());
    EXPECT_FALSE(form.Button2->isDefault() || form.Button2->autoDefault());

    // Tab order: the edit, "Accept", "Cancel", and round again.
    EXPECT_EQ(form.Edit1->nextInFocusChain(), form.Button1);
    EXPECT_EQ(form.Button1->nextInFocusChain(), form.Button2);
    Show();
    EXPECT_EQ(form.focusWidget(), form.Edit1);
}

TEST_F(EnterRgbDialog, FirstShowsAtItsPlaceAndLaterWhereTheUserLeftIt) {
    Show();
    EXPECT_EQ(form.pos(), QPoint(370, 190));
    form.move(420, 260);
    form.Button2Click();
    Show();
    EXPECT_EQ(form.pos(), QPoint(420, 260));
}

TEST_F(EnterRgbDialog, AcceptSetsRedGreenBlueInTurnThenHides) {
    struct Case {
        const char* text;
        std::vector<QString> refreshes;  // from white, the hex field after each
    };
    const Case cases[] = {
        {"FF8000", {"#FF80FF", "#FF8000"}},
        {"FF8000AB", {"#FF80FF", "#FF8000"}},
        {"FFFFFF", {}},
        {"00FFFF", {"#00FFFF"}},
        {"000000", {"#00FFFF", "#0000FF", "#000000"}},
        {"ff8000", {"#FF80FF", "#FF8000"}},
        {"#FF8000", {"#FF80FF", "#FF8000"}},
        // Missing and non-digit characters read as 0.
        {"F", {"#F0FFFF", "#F000FF", "#F00000"}},
        {"", {"#00FFFF", "#0000FF", "#000000"}},
        {"GG 1z2", {"#00FFFF", "#0001FF", "#000102"}},
    };
    for (const Case& c : cases) {
        for (TRxSlider* s : {&channels.red, &channels.green, &channels.blue}) {
            s->setValue(255);
        }
        channels.refreshes.clear();
        Show();
        form.Edit1->setText(c.text);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(channels.refreshes, c.refreshes) << '"' << c.text << '"';
        EXPECT_FALSE(form.isVisible()) << c.text;
        EXPECT_EQ(form.Edit1->text(), c.text);
    }
}

TEST_F(EnterRgbDialog, AcceptReadsTheSlidersAsTheyAreAtTheClick) {
    form.Edit1->setText("FF8000");
    Show();
    channels.red.setValue(0);
    channels.green.setValue(128);
    channels.refreshes.clear();
    form.Button1Click();
    EXPECT_EQ(channels.refreshes, (std::vector<QString>{"#FF80FF", "#FF8000"}));
}

TEST_F(EnterRgbDialog, CancelAndTheCloseBoxOnlyHideAndTheTextStays) {
    for (auto hide : {+[](TForm3& f) { QTest::mouseClick(f.Button2, Qt::LeftButton); },
                      +[](TForm3& f) { f.close(); }}) {
        Show();
        form.Edit1->setText("000000");
        hide(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(channels.refreshes.empty());
        Show();
        EXPECT_EQ(form.Edit1->text(), "000000");
    }
}

TEST_F(EnterRgbDialog, ShowingItAgainWhileVisibleKeepsItsText) {
    Show();
    form.Edit1->setText("12AB");
    form.ShowAndRaise();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Edit1->text(), "12AB");
}

TEST_F(EnterRgbDialog, EnterAndEscapeDoNothing) {
    Show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Edit1->setFocus();
    QTest::keyClicks(form.Edit1, "000000");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(form.Edit1, key);
        EXPECT_TRUE(form.isVisible()) << key;
    }
    QTest::keyClick(form.Button1, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(channels.refreshes.empty());
    EXPECT_EQ(form.Edit1->text(), "000000");
}

}  // namespace
