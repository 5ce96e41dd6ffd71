// The main window as the keyboard and the mouse reach it: the five tab stops, clicks that leave
// the focus alone, selections in the hex field, read-outs that fit their text, and where the
// scroll bars begin.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_files.h"
#include "ui/main_window.h"
#include "ui/preview_area.h"
#include "widgets/channel_slider.h"

namespace {

// Gives each test a shown and active window, since the keyboard focus and the keys sent to it
// depend on that.
class MainWindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        // A fatal failure here makes GoogleTest skip the test's body, so no test runs against a
        // window without the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The window goes while XDG_CONFIG_HOME still points to the temporary folder, so anything it
    // writes at its end lands there.
    void TearDown() override { form.reset(); }

    // Finds any QObject by name and type, so it serves for actions as well as widgets. A miss is
    // recorded and returns null.
    template <typename W = QWidget>
    W* Control(const char* name) const {
        W* widget = form->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* HexField() const { return Control<QLineEdit>("Edit2"); }
    QPlainTextEdit* TagBox() const { return Control<QPlainTextEdit>("bodytag"); }
    TPreviewArea* Preview() const { return Control<TPreviewArea>("Panel2"); }
    QScrollArea* ScrollArea() const { return form->findChild<QScrollArea*>(); }
    // Gives a name even when nothing has the focus, so a failed comparison shows where the focus
    // went.
    std::string Focused() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName().toStdString() : "(none)";
    }
    // The receiver is looked up at each call, so a key sent after a Tab goes to the control the
    // Tab moved to. Some widget must have the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // A first run, whatever an earlier test of the same program wrote.
    const tintorel_test::TempDir config_;
    // Declared after the folder it names and before the window, so the variable is set before the
    // window is made and put back before the folder is removed.
    const tintorel_test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.Path().string()};
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowInput, TabGoesRoundTheFiveStopsBothWays) {
    ASSERT_EQ(Focused(), "blue_slider");
    // The sliders are passed from blue up to red, and the last entry closes the ring at the
    // starting control. The way back can then begin from the same place.
    const std::vector<std::string> forward = {"green_slider", "red_slider", "Edit2", "bodytag",
                                              "blue_slider"};
    for (const std::string& next : forward) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(Focused(), next);
    }
    const std::vector<std::string> backward = {"bodytag", "Edit2", "red_slider", "green_slider",
                                               "blue_slider"};
    for (const std::string& previous : backward) {
        // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held.
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), previous);
    }
}

TEST_F(MainWindowInput, TabInTheTagBoxMovesOnAndTypesNothing) {
    // A QPlainTextEdit normally types a tab character when Tab is pressed, so the text is kept for
    // comparison at the end.
    const QString tag = TagBox()->toPlainText();
    TagBox()->setFocus();
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "blue_slider");
    TagBox()->setFocus();
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "Edit2");
    EXPECT_EQ(TagBox()->toPlainText(), tag);
}

TEST_F(MainWindowInput, ClicksOutsideTheFiveStopsLeaveTheFocusWhereItWas) {
    // The focus starts on the blue slider. Moving it to red first means that a click which sends
    // it back to the start is noticed too.
    Control<TRxSlider>("red_slider")->setFocus();
    QWidget* const surface = ScrollArea()->widget();
    const struct {
        QWidget* widget;
        QPoint at;
    } clicks[] = {
        {Preview()->Label14(), {5, 5}},  {Preview(), {2, 2}},
        {Preview()->panel(), {130, 10}}, {Control("Label1"), {3, 3}},
        {Control("Label4"), {3, 3}},     {surface, {275, 180}},
        {Control("Label13"), {5, 5}},    {Control("Bevel2"), {5, 1}},
    };
    for (const auto& click : clicks) {
        QTest::mouseClick(click.widget, Qt::LeftButton, {}, click.at);
        EXPECT_EQ(Focused(), "red_slider") << click.widget->objectName().toStdString();
    }
    // A scroll area accepts the focus by default, which would add a sixth stop to the ring.
    EXPECT_EQ(ScrollArea()->focusPolicy(), Qt::NoFocus);
}

// Home takes each slider to 0, and the Tabs between go from blue to green to red, so the
// background turns black and the focus ends on red. The click on the sample changes the target but
// not the focus, so End raises the red of the visited link from 0 to 255.
TEST_F(MainWindowInput, HomeTabHomeTabHomeThenASampleClickThenEndSetsItsRed) {
    Key(Qt::Key_Home);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Home);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Home);
    EXPECT_TRUE(TagBox()->toPlainText().contains("BGCOLOR=\"#000000\""));
    QLabel* visited = Preview()->Label11();
    // Falls in the space between the two words, two pixels before its end, where the click hits no
    // letter.
    const int gap = visited->fontMetrics().horizontalAdvance("Visited ") - 2;
    QTest::mouseClick(visited, Qt::LeftButton, {}, QPoint(gap, visited->height() / 2));
    EXPECT_EQ(form->ColorEditor().CurrentTarget(), ctVisitedLink);
    Key(Qt::Key_End);
    EXPECT_TRUE(TagBox()->toPlainText().contains("VLINK=\"#FF0000\"")) << Focused();
}

TEST_F(MainWindowInput, TheHexFieldCanBeDragSelected) {
    QLineEdit* hex = HexField();
    const int y = hex->height() / 2;
    QTest::mousePress(hex, Qt::LeftButton, {}, QPoint(4, y));
    // The drag goes through the middle before it reaches the far end, as a hand would move it.
    QTest::mouseMove(hex, QPoint(hex->width() / 2, y));
    QTest::mouseMove(hex, QPoint(hex->width() - 4, y));
    QTest::mouseRelease(hex, Qt::LeftButton, {}, QPoint(hex->width() - 4, y));
    EXPECT_EQ(hex->selectedText(), "#FFFFFF");
}

TEST_F(MainWindowInput, CopyWithBothSelectionsLeavesTheHexFieldsText) {
    QLineEdit* hex = HexField();
    hex->setFocus();
    // Counted from 0 in "#FFFFFF", this takes the two characters after the hash sign.
    hex->setSelection(1, 2);
    // Selecting in the tag box takes the focus from the hex field.
    QTest::mouseClick(TagBox()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(Focused(), "bodytag");
    TagBox()->selectAll();
    // A plain QLineEdit drops its selection when the focus moves to another control. Here it must
    // last, or Copy would have only the tag box to copy from.
    EXPECT_EQ(hex->selectedText(), "FF");
    Control<QAction>("Copy1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "FF");

    // Selected backwards, it comes back with the caret where it was.
    hex->setFocus();
    // Starting at 5 and going back 3 selects positions 2 to 4 and leaves the caret at 2. A
    // selection put back from left to right would leave it at 5.
    hex->setSelection(5, -3);
    TagBox()->setFocus();
    EXPECT_EQ(hex->selectedText(), "FFF");
    EXPECT_EQ(hex->cursorPosition(), 2);
}

TEST_F(MainWindowInput, ReadOutsFitTheirTextAtTheirPlaces) {
    const struct {
        const char* name;
        QPoint place;
    } readouts[] = {{"Label1", {8, 40}},  {"Label2", {8, 64}},  {"Label3", {8, 88}},
                    {"Label4", {40, 40}}, {"Label5", {40, 64}}, {"Label6", {40, 88}}};
    // Each row is red, green, blue. The rows mix hex letters with numbers of one, two and three
    // digits, so the labels have to widen and narrow without moving.
    const int values[][3] = {{0xAA, 0xDD, 0xAA}, {0xDD, 0xAA, 0xDD}, {0, 8, 255}, {111, 4, 200}};
    for (const auto& value : values) {
        Control<TRxSlider>("red_slider")->setValue(value[0]);
        Control<TRxSlider>("green_slider")->setValue(value[1]);
        Control<TRxSlider>("blue_slider")->setValue(value[2]);
        for (const auto& r : readouts) {
            const QLabel* label = Control<QLabel>(r.name);
            EXPECT_EQ(label->pos(), r.place) << r.name;
            // QRect's right() is the last column inside the rectangle, so one more gives the width
            // the drawn text needs.
            EXPECT_GE(label->width(), label->fontMetrics().boundingRect(label->text()).right() + 1)
                << r.name << " " << label->text().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << r.name;
        }
    }
}

TEST_F(MainWindowInput, ScrollBarsOnlyBelowTheControlsExtent) {
    // The controls need 553 by 265. One pixel less in width or height brings up that bar alone,
    // because the other direction is given enough slack for the bar's own thickness.
    const struct {
        QSize client;
        bool horizontal;
        bool vertical;
    } cases[] = {
        {{553, 265}, false, false}, {{600, 300}, false, false}, {{552, 300}, true, false},
        {{600, 264}, false, true},  {{540, 250}, true, true},
    };
    for (const auto& c : cases) {
        // The window's size around the client area stays what it is.
        const QSize around = form->size() - ScrollArea()->size();
        form->resize(c.client + around);
        QApplication::processEvents();
        // The expected bars hold only for this exact client size, so the test stops if the window
        // could not be given it.
        ASSERT_EQ(ScrollArea()->size(), c.client);
        EXPECT_EQ(ScrollArea()->horizontalScrollBar()->isVisible(), c.horizontal)
            << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(ScrollArea()->verticalScrollBar()->isVisible(), c.vertical)
            << c.client.width() << "x" << c.client.height();
    }
}

}  // namespace
