/*
 * Drives the main window through its menu actions, sliders, buttons and file dialogs, and compares
 * the editor's stored colours with what the controls, the BODY tag, the clipboard and the files
 * show. The sliders hold the working colour of the current target, and a change in them leads to a
 * refresh that rewrites the read-outs, the hex field and the tag. The fixture counts these
 * refreshes, so a test must clear the count after its preparations. File dialogs are answered by a
 * script that has to be alive when one opens. The settings tests redirect the configuration folder
 * before the window is made.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/error_box.h"
#include "support/box_recorder.h"
#include "support/scoped_env.h"
#include "support/temp_files.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/preview_area.h"
#include "widgets/channel_slider.h"
#include "widgets/flat_button.h"
#include "widgets/shape.h"

namespace {

// Holds the window with a counter on its refresh signal and a record of the message boxes. The
// window is not shown, so a test that needs it on screen shows it and waits for that itself.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        // Counting begins once the window is built, so refreshes sent during its construction are
        // not in the count.
        refreshes = std::make_unique<QSignalSpy>(form.get(), &TForm1::colorsRefreshed);
    }
    void TearDown() override {
        // The spy is attached to the window, so it goes first.
        refreshes.reset();
        form.reset();
    }

    // Works for any QObject type, actions included. A miss is recorded as a failure and null is
    // returned.
    template <typename W = QWidget>
    W* Control(const char* name) const {
        W* widget = form->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QAction* Action(const char* name) const { return Control<QAction>(name); }
    TRxSlider* Slider(const char* name) const { return Control<TRxSlider>(name); }
    QLabel* Label(const char* name) const { return Control<QLabel>(name); }
    TSpeedButton* Button(const char* name) const { return Control<TSpeedButton>(name); }
    QLineEdit* HexField() const { return Control<QLineEdit>("Edit2"); }
    QPlainTextEdit* TagBox() const { return Control<QPlainTextEdit>("bodytag"); }
    TPreviewArea* Preview() const { return Control<TPreviewArea>("Panel2"); }
    QWidget* Surface() const { return form->findChild<QScrollArea*>()->widget(); }
    const TColorEditor& Editor() const { return form->ColorEditor(); }

    // The colour being edited, as the sliders show it. The editor's stored colours can differ from
    // it until the target is left or a scheme is saved.
    std::array<int, 3> Working() const {
        return {Slider("red_slider")->value(), Slider("green_slider")->value(),
                Slider("blue_slider")->value()};
    }
    // Moves one slider after the other, so up to three refreshes follow, one for each channel that
    // really changes. Tests that count refreshes have to discard these.
    void SetWorking(int r, int g, int b) {
        Slider("red_slider")->setValue(r);
        Slider("green_slider")->setValue(g);
        Slider("blue_slider")->setValue(b);
    }
    // Returns the refreshes since the last call and starts again from zero.
    int TakeRefreshes() {
        const int n = static_cast<int>(refreshes->count());
        refreshes->clear();
        return n;
    }
    QString Tag() const { return TagBox()->toPlainText(); }
    std::string Hint() const { return Label("Label13")->text().toStdString(); }

    tintorel_test::TBoxRecorder recorder;
    std::vector<MessageBoxRecord>& boxes = recorder.shown;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QSignalSpy> refreshes;
};

TEST_F(MainWindowTest, StartsOnTheBackgroundTargetWithWhiteStoredAndNoRefresh) {
    EXPECT_EQ(Editor().CurrentTarget(), ctBackground);
    EXPECT_TRUE(Action("BGColorCheck")->isChecked());
    EXPECT_EQ(Editor().StoredColors()[ctBackground], (TStoredColor{255, 255, 255}));
    EXPECT_EQ(Editor().StoredColors()[ctText], (TStoredColor{0, 0, 0}));
    EXPECT_EQ(Working(), (std::array{255, 255, 255}));
    EXPECT_EQ(TakeRefreshes(), 0);
    EXPECT_EQ(HexField()->text(), "#FFFFFF");
    // The starting text has line breaks and double spaces that the refresh does not produce, so it
    // also shows that no refresh has rewritten the box yet. Other tests use the line break as a
    // sign of this.
    EXPECT_EQ(Tag(),
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\"  \n"
              "VLINK=\"#000000\"  ALINK=\"#000000\">");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, SelectingTargetsMovesTheSlidersAndRefreshesOncePerChangedChannel) {
    struct Step {
        const char* item;
        int refreshes;
        std::array<int, 3> working;
    };
    // The steps build on each other. Going from white to black moves all three sliders and
    // refreshes three times. Going from one black target to another moves none, so the target
    // changes without a refresh.
    const Step steps[] = {
        {"TextColorcheck", 3, {0, 0, 0}},
        {"TextColorcheck", 0, {0, 0, 0}},     // the current one again
        {"NewLinkColorCheck", 0, {0, 0, 0}},  // equal stored colours
        {"BGColorCheck", 3, {255, 255, 255}},
    };
    for (const auto& step : steps) {
        Action(step.item)->trigger();
        EXPECT_EQ(TakeRefreshes(), step.refreshes) << step.item;
        EXPECT_EQ(Working(), step.working);
        EXPECT_TRUE(Action(step.item)->isChecked());
    }
    EXPECT_EQ(Preview()->Label9()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindowTest, TheLeftTargetKeepsTheMovedColour) {
    Action("TextColorcheck")->trigger();
    SetWorking(10, 20, 30);
    // Leaving the text target is what stores the slider values for it, so the stored colour is
    // read after the switch.
    Action("BGColorCheck")->trigger();
    EXPECT_EQ(Editor().StoredColors()[ctText], (TStoredColor{10, 20, 30}));
    Action("TextColorcheck")->trigger();
    EXPECT_EQ(Working(), (std::array{10, 20, 30}));
}

TEST_F(MainWindowTest, RefreshWritesReadOutsHexFieldAndTag) {
    // Only one channel moves, so there is one refresh, and 254 is FE in hex.
    Slider("red_slider")->setValue(254);
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_EQ(Label("Label1")->text(), "254");
    EXPECT_EQ(Label("Label4")->text(), "FE");
    EXPECT_EQ(HexField()->text(), "#FEFFFF");
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#FEFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");

    // Typing into the boxes lasts only until the next refresh.
    HexField()->setText("junk");
    TagBox()->setPlainText("junk");
    // Three channels change from FE, FF, FF to black, and the refreshes that follow overwrite both
    // boxes. The tag still has the background's FEFFFF, so the colour left behind is kept.
    Action("TextColorcheck")->trigger();
    EXPECT_EQ(HexField()->text(), "#000000");
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#FEFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
}

TEST_F(MainWindowTest, NudgesStepByFourAndStopAtTheClamps) {
    struct Case {
        std::array<int, 3> from;
        const char* button;
        std::array<int, 3> to;
        int refreshes;
    };
    // A nudge moves each channel by 4 and stops at 0 and 255: 254 goes to 255, while 2 and 3 both
    // go to 0. A channel cut short still counts as a change, but one already at the limit does not
    // move, so it causes no refresh.
    const Case cases[] = {
        {{250, 100, 0}, "RxSpeedButton1", {254, 104, 4}, 3},
        {{254, 104, 4}, "RxSpeedButton1", {255, 108, 8}, 3},
        {{255, 255, 255}, "RxSpeedButton1", {255, 255, 255}, 0},
        {{2, 3, 200}, "RxSpeedButton2", {0, 0, 196}, 3},
        {{0, 0, 0}, "RxSpeedButton2", {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SetWorking(c.from[0], c.from[1], c.from[2]);
        // Discards the refreshes caused by setting the starting values, so that only those of the
        // click are counted.
        TakeRefreshes();
        QTest::mouseClick(Control<TRxSpeedButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(Working(), c.to);
        EXPECT_EQ(TakeRefreshes(), c.refreshes);
    }
    // The target was never left, so its stored colour is still the first white although the
    // sliders have moved many times.
    EXPECT_EQ(Editor().StoredColors()[ctBackground], (TStoredColor{255, 255, 255}));
}

TEST_F(MainWindowTest, CopyBodyTagCopiesTheWholeBoxAndLeavesTheCaretAtTheStart) {
    // No refresh has run yet, so the box still holds its starting text of two lines. That shows
    // the copy takes every line with its break.
    Action("CopyBodyTag1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Tag());
    EXPECT_TRUE(QApplication::clipboard()->text().contains('\n'));

    // The refresh replaces the text by a tag on one line, and the button must copy that new text.
    Slider("green_slider")->setValue(0);
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        R"(<BODY BGCOLOR="#FF00FF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
    // The whole text is copied, yet the user must not find it selected afterwards.
    EXPECT_EQ(TagBox()->textCursor().position(), 0);
    EXPECT_FALSE(TagBox()->textCursor().hasSelection());
}

TEST_F(MainWindowTest, CopyLeavesTheHexFieldSelectionOnTheClipboard) {
    // Both boxes have a selection, and the hex field's is the one that must end on the clipboard:
    // the two digits after the hash sign.
    TagBox()->selectAll();
    HexField()->setSelection(1, 2);
    Action("Copy1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "FF");
}

// An edit box handles Ctrl+C and Ctrl+X itself unless the window claims them first. The spies
// count the menu actions, so a key swallowed by the box shows up as a missing count. Ctrl+X
// belongs to Exit here, so it must close the window and not cut the selected text.
TEST_F(MainWindowTest, MenuShortcutsWinOverTheEditBoxes) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QSignalSpy copy(Action("Copy1"), &QAction::triggered);
    QSignalSpy tag(Action("CopyBodyTag1"), &QAction::triggered);
    QSignalSpy exit(Action("Exit1"), &QAction::triggered);

    HexField()->setFocus();
    HexField()->selectAll();
    QTest::keyClick(HexField(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 1);
    QTest::keyClick(HexField(), Qt::Key_F2);
    EXPECT_EQ(tag.count(), 1);

    TagBox()->setFocus();
    QTest::keyClick(TagBox(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 2);

    HexField()->setFocus();
    HexField()->selectAll();
    QTest::keyClick(HexField(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(HexField()->text(), "#FFFFFF");  // not cut
    EXPECT_FALSE(form->isVisible());
}

// The order of the moves matters. Label1, the hex field and Label14 are each entered while another
// control's hint is showing, and must leave it there, since they have none of their own to show.
// Moving one of them to the start would make its check empty.
TEST_F(MainWindowTest, HintLineFollowsTheListedControlsOnly) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto moveOver = [](QWidget* w, QPoint at) { QTest::mouseMove(w, at); };

    moveOver(Button("SpeedButton4"), {10, 10});
    EXPECT_EQ(Hint(), "Click here to choose a background image");
    moveOver(Label("Label1"), {5, 5});
    EXPECT_EQ(Hint(), "Click here to choose a background image");
    moveOver(Surface(), {275, 180});
    EXPECT_EQ(Hint(), "");
    moveOver(TagBox(), {20, 20});
    EXPECT_EQ(Hint(), "Copy and paste this bodytag into your html document");
    moveOver(HexField(), {5, 5});
    EXPECT_EQ(Hint(), "Copy and paste this bodytag into your html document");
    moveOver(Control<TRxSpeedButton>("RxSpeedButton2"), {5, 20});
    EXPECT_EQ(Hint(), "Click here to make the active color darker");
    moveOver(Preview()->Label14(), {5, 5});
    EXPECT_EQ(Hint(), "Click here to make the active color darker");
    moveOver(Preview(), {20, 100});
    EXPECT_EQ(Hint(), "Preview area click to changes between the different text");
}

TEST_F(MainWindowTest, SampleClicksSelectTheirTarget) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QLabel* visited = Preview()->Label11();
    // Between "Visited" and "Link".
    const int gap = visited->fontMetrics().horizontalAdvance("Visited ") - 2;
    QTest::mouseClick(visited, Qt::LeftButton, {}, QPoint(gap, visited->height() / 2));
    EXPECT_EQ(Editor().CurrentTarget(), ctVisitedLink);
    EXPECT_TRUE(Action("VisitedLinkColorCheck")->isChecked());

    // The heading of the preview is no sample, so clicking it must keep the target chosen before.
    QTest::mouseClick(Preview()->Label14(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Editor().CurrentTarget(), ctVisitedLink);
}

}  // namespace

namespace {

// The dialog stays open beside the window, so the target can change between opening and accepting.
// Here it is opened on the background and accepted on the new link, and the value has to go to the
// new link.
TEST_F(MainWindowTest, EnterRgbValueAppliesToTheTargetCurrentAtAccept) {
    TForm3 dialog;
    form->SetEnterRgbDialog(&dialog);
    form->SpeedButton5Click();
    EXPECT_TRUE(dialog.isVisible());
    // Typed without a hash sign. FF, 80 and 00 are 255, 128 and 0.
    dialog.findChild<QLineEdit*>("Edit1")->setText("FF8000");
    Action("NewLinkColorCheck")->trigger();
    dialog.Button1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Editor().CurrentTarget(), ctNewLink);
    EXPECT_EQ(Working(), (std::array{255, 128, 0}));
    EXPECT_EQ(Preview()->Label10()->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    // Switching away stores the sliders' values for the new link, so the next line can read them
    // there.
    Action("BGColorCheck")->trigger();
    EXPECT_EQ(Editor().StoredColors()[ctNewLink], (TStoredColor{255, 128, 0}));
}

}  // namespace

namespace {

using tintorel_test::TempDir;

// The smallest GIF: one white pixel.
constexpr unsigned char kOnePixelGif[] = {'G', 'I',  'F',  '8',  '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                          0,   0xFF, 0xFF, 0xFF, 0,   0,   0, 0x2C, 0, 0, 0,    0,
                                          1,   0,    1,    0,    0,   2,   2, 0x44, 1, 0, 0x3B};

// Answers the file dialogs as a user would, recording what each one offered.
class DialogScript {
public:
    // Replaces the runner shared by all file dialogs. Each dialog takes the next answer from the
    // front, and with none left it gets a default Answer. The name the dialog came with is noted
    // first, so offered also counts the dialogs opened.
    DialogScript() {
        TFileDialog::SetRunner([this](const TFileDialog& d, QWidget*) {
            offered.push_back(d.FileName);
            if (answers.empty()) {
                return TFileDialog::Answer{};
            }
            const QString name = answers.front();
            // Each answer is used once, so a second dialog can't be given the first one's name.
            answers.erase(answers.begin());
            return TFileDialog::Answer{!name.isEmpty(), name, 1};
        });
    }
    // The runner holds a pointer to this object and must not outlast it.
    ~DialogScript() { TFileDialog::SetRunner({}); }
    std::vector<QString> answers;  // an empty name cancels
    std::vector<QString> offered;
};

TEST_F(MainWindowTest, ImageToggleLoadsRemovesAndRefreshes) {
    TempDir dir;
    // The name has an ampersand, which the tag must write as an entity, and an extension in
    // capitals.
    const std::string gif = dir.Write(
        "tile & co.GIF", {reinterpret_cast<const char*>(kOnePixelGif), sizeof kOnePixelGif});
    DialogScript dialogs;

    dialogs.answers = {""};
    QTest::mouseClick(Button("SpeedButton4"),
                      Qt::LeftButton);  // cancelled: nothing but the refresh
    // Cancelling still refreshes once. The line break of the starting text is gone, which shows
    // that the tag was rewritten.
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_FALSE(Tag().contains('\n'));
    EXPECT_FALSE(form->ColorEditor().Page().BackgroundImageSet);

    dialogs.answers = {QString::fromStdString(gif)};
    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_TRUE(form->ColorEditor().Page().BackgroundImageSet);
    // The window is not shown yet, so isVisible would be false in either case. Asking relative to
    // the preview tells whether the panel itself was hidden.
    EXPECT_FALSE(Preview()->panel()->isVisibleTo(Preview()));
    EXPECT_TRUE(Tag().endsWith(
        QString::fromStdString(" Background=\"" + dir.File("tile &amp; co.GIF") + "\">")));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseMove(Button("SpeedButton4"), {5, 5});
    EXPECT_EQ(Hint(), "Click here to remove background image");

    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);  // removes without a dialog
    // Two dialogs were opened so far, the cancelled one and the one that loaded. The third click
    // added none.
    EXPECT_EQ(dialogs.offered.size(), 2u);
    EXPECT_FALSE(form->ColorEditor().Page().BackgroundImageSet);
    EXPECT_FALSE(Tag().contains("Background"));
    EXPECT_TRUE(boxes.empty());
}

// Two failures with different results. A missing file gives an error box and changes nothing. A
// type that can't be shown gives a plain box, but the image still counts as set and the page is
// refreshed.
TEST_F(MainWindowTest, ImageThatCannotBeReadReportsAndKeepsTheState) {
    TempDir dir;
    DialogScript dialogs;
    const QString missing = QString::fromStdString(dir.File("missing.gif"));
    dialogs.answers = {missing};
    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File not found.");
    EXPECT_TRUE(boxes[0].errorIcon);
    // Unlike a cancelled dialog, a failed load must not refresh.
    EXPECT_EQ(TakeRefreshes(), 0);
    EXPECT_FALSE(form->ColorEditor().Page().BackgroundImageSet);
    EXPECT_TRUE(Preview()->panel()->isVisibleTo(Preview()));

    dialogs.answers = {QString::fromStdString(dir.Write("photo.jpg", "\xFF\xD8\xFF"))};
    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);
    // The name offered is the one that failed to load, so a failure doesn't clear it and the user
    // can correct it.
    EXPECT_EQ(dialogs.offered.back(), missing);  // the name typed last time
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Cannot read file type");
    EXPECT_FALSE(boxes[1].errorIcon);
    EXPECT_TRUE(form->ColorEditor().Page().BackgroundImageSet);
    EXPECT_EQ(TakeRefreshes(), 1);
}

TEST_F(MainWindowTest, SchemeRoundTripThroughTheCommands) {
    TempDir dir;
    DialogScript dialogs;
    Action("TextColorcheck")->trigger();
    SetWorking(10, 20, 30);
    // Given without an extension; the file is expected with .tnr added.
    dialogs.answers = {QString::fromStdString(dir.File("scheme"))};
    Action("Save1")->trigger();  // no name yet: asks
    ASSERT_EQ(dialogs.offered.size(), 1u);
    const std::string saved = dir.File("scheme.tnr");
    // The file holds five reds, five greens and five blues in the order of the targets, then the
    // image flag. The text colour 10, 20, 30 is second in each group. It is in the file although
    // text is still the current target, so saving must take in the sliders first.
    EXPECT_EQ(tintorel_test::ReadWholeFile(saved),
              "255\r\n10\r\n0\r\n0\r\n0\r\n255\r\n20\r\n0\r\n0\r\n0\r\n255\r\n30\r\n0\r\n0\r\n0\r\n"
              "false\r\n");
    SetWorking(40, 50, 60);
    Action("Save1")->trigger();  // now saves at once
    EXPECT_EQ(dialogs.offered.size(), 1u);
    EXPECT_TRUE(tintorel_test::ReadWholeFile(saved).find("\r\n40\r\n") != std::string::npos);

    // A red of 300 is brought down to 255 and one of -5 up to 0 without a message. The flag is
    // accepted with a capital letter, and the line after it is not needed.
    const std::string odd = dir.Write("odd.tnr",
                                      "300\r\n-"
                                      "5\r\n0\r\n0\r\n0\r\n255\r\n0\r\n0\r\n0\r\n0\r\n255\r\n0\r\n0"
                                      "\r\n0\r\n0\r\nTrue\r\nignored\r\n");
    dialogs.answers = {QString::fromStdString(odd)};
    Action("loadColors1")->trigger();
    EXPECT_TRUE(boxes.empty());
    // Text was the current target before, so loading moves back to the background, and its sliders
    // show the loaded colour.
    EXPECT_EQ(Editor().CurrentTarget(), ctBackground);
    EXPECT_TRUE(Action("BGColorCheck")->isChecked());
    EXPECT_EQ(Working(), (std::array{255, 255, 255}));
    EXPECT_EQ(Editor().StoredColors()[ctText], (TStoredColor{0, 0, 0}));
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");

    dialogs.answers = {};
    Action("Save1")->trigger();  // loading did not change where Save writes
    EXPECT_EQ(dialogs.offered.size(), 2u);
    // rfind with position 0 only tests the beginning. The second line is the text's red, which was
    // 40 in the last save and is now the 0 from the loaded file, so the new colours went to the
    // old name.
    EXPECT_TRUE(tintorel_test::ReadWholeFile(saved).rfind("255\r\n0\r\n", 0) == 0);
}

TEST_F(MainWindowTest, ABadSchemeLineStopsTheLoadWithItsMessage) {
    TempDir dir;
    DialogScript dialogs;
    // The third line has a space after the number, which makes it invalid. The two before it are
    // good.
    dialogs.answers = {QString::fromStdString(dir.Write("bad.tnr", "1\r\n2\r\n12 \r\n"))};
    Action("loadColors1")->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'12 ' is not a valid integer value.");
    // Lines take effect as they are read: 1 and 2 are already stored as the reds of the background
    // and the text when the third line fails, and they are not undone.
    EXPECT_EQ(Editor().StoredColors()[ctBackground].Red, 1);
    EXPECT_EQ(Editor().StoredColors()[ctText].Red, 2);
    // The load stopped before it reached the sliders, so the window still shows white and no
    // refresh was sent.
    EXPECT_EQ(Working(), (std::array{255, 255, 255}));
    EXPECT_EQ(TakeRefreshes(), 0);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Each test keeps its settings in a folder of its own, also when one program runs them all.
class MainWindowSettings : public MainWindowTest {
protected:
    // A failed ASSERT here only leaves this helper; the calling test goes on after it.
    void Show() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Reads the file anew at each call, so a test can compare it before and after a step.
    std::string Settings() const { return tintorel_test::ReadWholeFile(ini_); }
    const TempDir config_;
    // The window is made in SetUp, after these members exist, so it already finds this folder.
    // TearDown deletes it before the variable is put back and the folder removed.
    const tintorel_test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.Path().string()};
    const fs::path ini_ = config_.Path() / "Tintorel.ini";
};

TEST_F(MainWindowSettings, ClosingWritesOtherThenPlacementWithTheirSevenKeys) {
    Show();
    ASSERT_TRUE(form->close());
    const std::string text = Settings();
    // The search stops at the opening bracket because what follows it in the key is left open
    // here. The keys before it must come in this order.
    const auto other = text.find("[other]\nFlags=0\nShowCmd=1\nMinMaxPos(");
    const auto placement = text.find("[Placement]\nFlags=0\nShowCmd=1\nMinMaxPos(");
    ASSERT_NE(other, std::string::npos) << text;
    ASSERT_NE(placement, std::string::npos) << text;
    EXPECT_LT(other, placement);
    // With Flags, ShowCmd and the bracketed MinMaxPos key found above, these four make up the
    // seven.
    for (const char* key : {"\nMinMaxPos=", "\nNormPos(", "\nNormPos=", "\nVisible=0\n"}) {
        EXPECT_NE(text.find(key, other), std::string::npos) << key;
        EXPECT_NE(text.find(key, placement), std::string::npos) << key;
    }
    form.reset();  // written at the close: nothing more at the end
    EXPECT_EQ(Settings(), text);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowSettings, AFailedWriteIsReportedAndTriedAgainAtTheEnd) {
    fs::create_directory(ini_);  // a folder where the file should be stops root too
    Show();
    form->close();
    // The close writes two sections, and two failures are expected, both with the same text.
    const std::vector<QString> failures(2, "Unable to write to Tintorel.ini.");
    std::vector<QString> shown;
    for (const auto& box : boxes) {
        shown.push_back(box.text);
        EXPECT_TRUE(box.errorIcon);
    }
    EXPECT_EQ(shown, failures);

    // With the folder out of the way the file can be written, so destroying the window tries again
    // and succeeds.
    fs::remove(ini_);
    form.reset();
    const std::string text = Settings();
    // The end writes "Placement" first, each with Visible=1.
    ASSERT_NE(text.find("[Placement]"), std::string::npos) << text;
    // The order is the reverse of the one a normal close leaves.
    EXPECT_LT(text.find("[Placement]"), text.find("[other]"));
    EXPECT_EQ(text.find("Visible=0"), std::string::npos);
    // Still the two boxes from the close, so the second attempt reported nothing.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(MainWindowSettings, ASessionEndWritesTheSettingsAndLeavesTheWindowOpen) {
    Show();
    // A test can't make a QSessionManager to emit this signal with, so the signal is set off
    // through the meta-object, reaching whatever the window connected to it.
    const QMetaObject& meta = QGuiApplication::staticMetaObject;
    const int signal = meta.indexOfSignal("commitDataRequest(QSessionManager&)");
    ASSERT_GE(signal, 0);
    // The first slot is for a return value and the second for the signal's one argument.
    void* arguments[] = {nullptr, nullptr};  // the session manager is not looked at
    // indexOfSignal counts from the topmost base class, while activate wants the position within
    // this class, so the inherited methods are subtracted.
    QMetaObject::activate(qApp, &meta, signal - meta.methodOffset(), arguments);
    const std::string text = Settings();
    EXPECT_NE(text.find("[other]"), std::string::npos) << text;
    EXPECT_NE(text.find("[Placement]"), std::string::npos) << text;
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, OverASliderOnlyTheTrackSetsTheHint) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TRxSlider* red = Slider("red_slider");
    QTest::mouseMove(Surface(), {275, 180});
    // The thumb is entered twice, once from the bare surface and once after a button's hint, and
    // neither time may it set the slider's hint. Only the point on the track in between does.
    QTest::mouseMove(red, red->thumbRect().center());
    EXPECT_EQ(Hint(), "");
    QTest::mouseMove(red, {20, 12});
    EXPECT_EQ(Hint(), "Move slider to set the amount of red color");
    QTest::mouseMove(Button("SpeedButton1"), {5, 5});
    QTest::mouseMove(red, red->thumbRect().center());
    EXPECT_EQ(Hint(), "Copy the bodytag to clipboard");
}

TEST_F(MainWindowTest, ImageLoadsLeaveNoBusyCursorBehind) {
    TempDir dir;
    DialogScript dialogs;
    // Two answers are enough for three clicks, since the second click removes the image without
    // opening a dialog. The bad file is then taken by the third.
    dialogs.answers = {
        QString::fromStdString(dir.Write(
            "tile.gif", {reinterpret_cast<const char*>(kOnePixelGif), sizeof kOnePixelGif})),
        QString::fromStdString(dir.Write("bad.gif", "GIF90a"))};
    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);
    EXPECT_TRUE(form->ColorEditor().Page().BackgroundImageSet);
    // Override cursors form a stack, and null means it is empty. Each one set during a load must
    // be restored, also when the decoding fails.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);  // removes
    QTest::mouseClick(Button("SpeedButton4"), Qt::LeftButton);  // fails to decode
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, RefreshLeavesTheTagBoxAsIfItsTextWereSetAnew) {
    // The user types into the middle of the box and leaves a selection there.
    QTextCursor typing = TagBox()->textCursor();
    // Inserting five characters at 10 leaves the cursor at 15, and moving it to 3 with the anchor
    // kept selects backwards from there. The box now has an extra line, a selection and an undo
    // step, and the refresh has to clear all three.
    typing.setPosition(10);
    typing.insertText("junk\n");
    typing.setPosition(3, QTextCursor::KeepAnchor);
    TagBox()->setTextCursor(typing);
    ASSERT_TRUE(TagBox()->document()->isUndoAvailable());

    Slider("red_slider")->setValue(17);
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#11FFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
    EXPECT_EQ(TagBox()->textCursor().position(), 0);
    EXPECT_FALSE(TagBox()->textCursor().hasSelection());
    // Undo must not bring back text that a refresh has replaced.
    EXPECT_FALSE(TagBox()->document()->isUndoAvailable());
    EXPECT_EQ(TagBox()->document()->blockCount(), 1);

    // A refresh that changes nothing in the tag still puts the caret back.
    typing.setPosition(5);
    TagBox()->setTextCursor(typing);
    // The colours are the same as before, so a shortcut that skips an unchanged tag would still
    // have to move the caret.
    form->RefreshColors();
    EXPECT_EQ(TagBox()->textCursor().position(), 0);
}

TEST_F(MainWindowTest, TheIconThemeIsReadOnlyAfterTheFirstFrame) {
    // A theme whose copy icon is plain magenta.
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "probe" / "32x32");
    // The index must list the 32x32 folder, or Qt would not look for the icon in it.
    dir.Write("probe/index.theme",
              "[Icon Theme]\nName=probe\nDirectories=32x32\n\n[32x32]\nSize=32\n");
    QImage magenta(32, 32, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    ASSERT_TRUE(magenta.save(QString::fromStdString(dir.File("probe/32x32/edit-copy.png"))));
    // The search paths and the theme's name belong to the whole program, so they are kept here and
    // put back at the end for the tests that follow.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(dir.Path().string())});
    QIcon::setThemeName("probe");

    // Draws the button into an image, which also works before the window is shown, and looks at
    // the middle pixel, where the icon is expected.
    auto showsMagenta = [this] {
        const QImage looks = Button("SpeedButton1")->grab().toImage();
        return looks.pixelColor(looks.rect().center()) == QColor(Qt::magenta);
    };
    // The theme is already set, but its icon must not appear before the window has been shown.
    EXPECT_FALSE(showsMagenta());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The icons come some time after the first frame, so the button is checked repeatedly until
    // the colour appears or the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor(showsMagenta));

    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
}

}  // namespace
