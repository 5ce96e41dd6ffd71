/*
 * Drives the form through its own widgets and checks what reaches a colour editor. Text goes from
 * Edit1 through the accepted signal into ApplyHexEntry, and the editor's channel listener appends
 * the hex field to refreshes, so the tests compare the whole run of intermediate colours and not
 * just the last one. SetWorking goes through the same editor, so a test that sets a starting
 * colour empties refreshes before the click it measures.
 */
#include "ui/enter_rgb_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "core/color_editor.h"

namespace {

// The dialog wired to a colour editor as the main window wires it; each channel change stands
// in for the window's refresh and records the hex field, and whether the dialog was still up.
class EnterRgbDialog : public ::testing::Test {
protected:
    EnterRgbDialog() {
        // The lambda runs synchronously inside the emit, so refreshes is complete by the time a
        // click returns. The flag brackets the apply because SetWorking can also reach the
        // listener while the form is hidden, where the visibility check would fail.
        QObject::connect(&form, &TForm3::accepted, [this](const QString& text) {
            accepting = true;
            editor.ApplyHexEntry(text.toStdString());
            accepting = false;
        });
        editor.SetChannelListener([this](TChannel) {
            refreshes.push_back(QString::fromStdString(editor.HexField()));
            if (accepting) {
                EXPECT_TRUE(form.isVisible());  // applied before the window hides
            }
        });
    }
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but carries
    // on.
    void Show() {
        form.ShowAndRaise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void SetWorking(int r, int g, int b) {
        editor.SetChannel(TChannel::Red, r);
        editor.SetChannel(TChannel::Green, g);
        editor.SetChannel(TChannel::Blue, b);
    }
    // Declaration order matters: the editor and the recorded state come before the form, so they
    // outlive it, and the widget pointers come after it because their initialisers search it.
    TColorEditor editor;
    std::vector<QString> refreshes;
    bool accepting = false;
    TForm3 form;
    QLabel* const Label1 = form.findChild<QLabel*>("Label1");
    QLineEdit* const Edit1 = form.findChild<QLineEdit*>("Edit1");
    QPushButton* const Button1 = form.findChild<QPushButton*>("Button1");
    QPushButton* const Button2 = form.findChild<QPushButton*>("Button2");
};

TEST_F(EnterRgbDialog, HasItsCaptionFrameAndControls) {
    EXPECT_EQ(form.windowTitle(), "Enter RGB Value");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.minimumSize(), QSize(151, 85));
    EXPECT_EQ(form.maximumSize(), QSize(151, 85));
    EXPECT_EQ(form.font().pixelSize(), 11);
    // A dialog to a reader, named by its caption.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), "Enter RGB Value");

    struct Control {
        QWidget* widget;
        QRect geometry;
        QString text;
    };
    // Both rows end at the same right edge: 8 + 137 for the edit and 80 + 65 for Button1 are 145.
    const Control controls[] = {
        {Label1, {8, 0, 126, 26}, "RGB Value must be 6 characters"},
        {Edit1, {8, 32, 137, 21}, ""},
        {Button2, {8, 64, 65, 17}, "Cancel"},
        {Button1, {80, 64, 65, 17}, "Accept"},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.text.toStdString();
        // QWidget has no text(), so the text is read as a Qt property, which label, edit and
        // button all have.
        EXPECT_EQ(c.widget->property("text").toString(), c.text);
    }
    EXPECT_EQ(Edit1->accessibleName(), "RGB Value");
    EXPECT_EQ(Edit1->accessibleDescription(), "RGB Value must be 6 characters");
    EXPECT_TRUE(Label1->font().bold());
    EXPECT_TRUE(Label1->wordWrap());
    EXPECT_FALSE(Button1->isDefault() || Button1->autoDefault());
    EXPECT_FALSE(Button2->isDefault() || Button2->autoDefault());

    // Tab order: the edit, "Accept", "Cancel", and round again.
    EXPECT_EQ(Edit1->nextInFocusChain(), Button1);
    EXPECT_EQ(Button1->nextInFocusChain(), Button2);
    Show();
    EXPECT_EQ(form.focusWidget(), Edit1);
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
    // Only channels that change give a refresh. From white, FF8000 leaves red at FF, then green
    // gives #FF80FF and blue #FF8000. Digits past the sixth are ignored, and a short text is
    // filled on the right: F reads as F0 00 00. In "GG 1z2" the pairs are GG, space-1 and z2,
    // giving 00, 01 and 02.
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
        SetWorking(255, 255, 255);
        // Must follow SetWorking, or the return to white would be counted with the click.
        refreshes.clear();
        Show();
        Edit1->setText(c.text);
        QTest::mouseClick(Button1, Qt::LeftButton);
        EXPECT_EQ(refreshes, c.refreshes) << '"' << c.text << '"';
        EXPECT_FALSE(form.isVisible()) << c.text;
        EXPECT_EQ(Edit1->text(), c.text);
    }
}

TEST_F(EnterRgbDialog, AcceptReadsTheSlidersAsTheyAreAtTheClick) {
    Edit1->setText("FF8000");
    Show();
    // Set after the text and the showing, so values remembered from either moment would give
    // another sequence. Red goes from 0 to 255, green is already 128 (hex 80) and stays silent,
    // and blue goes from 255 to 0.
    SetWorking(0, 128, 255);
    refreshes.clear();
    form.Button1Click();
    EXPECT_EQ(refreshes, (std::vector<QString>{"#FF80FF", "#FF8000"}));
}

TEST_F(EnterRgbDialog, CancelAndTheCloseBoxOnlyHideAndTheTextStays) {
    // The unary plus turns each captureless lambda into a plain function pointer, giving both list
    // entries the one type that auto needs.
    for (auto hide : {+[](TForm3& f) {
                          QTest::mouseClick(f.findChild<QPushButton*>("Button2"), Qt::LeftButton);
                      },
                      +[](TForm3& f) { f.close(); }}) {
        Show();
        Edit1->setText("000000");
        hide(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(refreshes.empty());
        Show();
        EXPECT_EQ(Edit1->text(), "000000");
    }
}

TEST_F(EnterRgbDialog, ShowingItAgainWhileVisibleKeepsItsText) {
    Show();
    Edit1->setText("12AB");
    form.ShowAndRaise();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Edit1->text(), "12AB");
}

TEST_F(EnterRgbDialog, EnterAndEscapeDoNothing) {
    Show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    Edit1->setFocus();
    QTest::keyClicks(Edit1, "000000");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(Edit1, key);
        EXPECT_TRUE(form.isVisible()) << key;
    }
    // Sent to a button as well, since a key that the focused widget ignores passes up to its
    // parent.
    QTest::keyClick(Button1, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(refreshes.empty());
    EXPECT_EQ(Edit1->text(), "000000");
}

}  // namespace
