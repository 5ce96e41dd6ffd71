#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "shell/error_box.h"
#include "platform/channel_slider.h"
#include "platform/flat_button.h"
#include "platform/shape.h"
#include "support/temp_files.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/preview_area.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setApplicationName("Tintorel");
        SetMessageBoxHook([this](const MessageBoxRecord& r) { boxes.push_back(r); });
        form = std::make_unique<TForm1>();
        refreshes = std::make_unique<QSignalSpy>(form.get(), &TForm1::colorsRefreshed);
    }
    void TearDown() override {
        refreshes.reset();
        form.reset();
        SetMessageBoxHook({});
    }

    std::array<int, 3> Working() const {
        return {form->red_slider->value(), form->green_slider->value(), form->blue_slider->value()};
    }
    void SetWorking(int r, int g, int b) {
        form->red_slider->setValue(r);
        form->green_slider->setValue(g);
        form->blue_slider->setValue(b);
    }
    int TakeRefreshes() {
        const int n = static_cast<int>(refreshes->count());
        refreshes->clear();
        return n;
    }
    QString Tag() const { return form->bodytag->toPlainText(); }
    std::string Hint() const { return form->Label13->text().toStdString(); }

    std::vector<MessageBoxRecord> boxes;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QSignalSpy> refreshes;
};

TEST_F(MainWindowTest, StartsOnTheBackgroundTargetWithWhiteStoredAndNoRefresh) {
    EXPECT_EQ(form->CurrentTarget(), ctBackground);
    EXPECT_TRUE(form->BGColorCheck->isChecked());
    EXPECT_EQ(form->StoredColors()[ctBackground], (TStoredColor{255, 255, 255}));
    EXPECT_EQ(form->StoredColors()[ctText], (TStoredColor{0, 0, 0}));
    EXPECT_EQ(Working(), (std::array{255, 255, 255}));
    EXPECT_EQ(TakeRefreshes(), 0);
    EXPECT_EQ(form->Edit2->text(), "#FFFFFF");
    EXPECT_EQ(Tag(),
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\"  \n"
              "VLINK=\"#000000\"  ALINK=\"#000000\">");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, SelectingTargetsMovesTheSlidersAndRefreshesOncePerChangedChannel) {
    struct Step {
        QAction* TForm1::*item;
        int refreshes;
        std::array<int, 3> working;
    };
    const Step steps[] = {
        {&TForm1::TextColorcheck, 3, {0, 0, 0}},
        {&TForm1::TextColorcheck, 0, {0, 0, 0}},     // the current one again
        {&TForm1::NewLinkColorCheck, 0, {0, 0, 0}},  // equal stored colours
        {&TForm1::BGColorCheck, 3, {255, 255, 255}},
    };
    for (const auto& step : steps) {
        (form.get()->*step.item)->trigger();
        EXPECT_EQ(TakeRefreshes(), step.refreshes)
            << (form.get()->*step.item)->text().toStdString();
        EXPECT_EQ(Working(), step.working);
        EXPECT_TRUE((form.get()->*step.item)->isChecked());
    }
    EXPECT_EQ(form->Panel2->Label9()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindowTest, TheLeftTargetKeepsTheMovedColour) {
    form->TextColorcheck->trigger();
    SetWorking(10, 20, 30);
    form->BGColorCheck->trigger();
    EXPECT_EQ(form->StoredColors()[ctText], (TStoredColor{10, 20, 30}));
    form->TextColorcheck->trigger();
    EXPECT_EQ(Working(), (std::array{10, 20, 30}));
}

TEST_F(MainWindowTest, RefreshWritesReadOutsHexFieldAndTag) {
    form->red_slider->setValue(254);
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_EQ(form->Label1->text(), "254");
    EXPECT_EQ(form->Label4->text(), "FE");
    EXPECT_EQ(form->Edit2->text(), "#FEFFFF");
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#FEFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");

    // Typing into the boxes lasts only until the next refresh.
    form->Edit2->setText("junk");
    form->bodytag->setPlainText("junk");
    form->TextColorcheck->trigger();
    EXPECT_EQ(form->Edit2->text(), "#000000");
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#FEFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
}

TEST_F(MainWindowTest, NudgesStepByFourAndStopAtTheClamps) {
    struct Case {
        std::array<int, 3> from;
        void (TForm1::*nudge)();
        std::array<int, 3> to;
        int refreshes;
    };
    const Case cases[] = {
        {{250, 100, 0}, &TForm1::RxSpeedButton1Click, {254, 104, 4}, 3},
        {{254, 104, 4}, &TForm1::RxSpeedButton1Click, {255, 108, 8}, 3},
        {{255, 255, 255}, &TForm1::RxSpeedButton1Click, {255, 255, 255}, 0},
        {{2, 3, 200}, &TForm1::RxSpeedButton2Click, {0, 0, 196}, 3},
        {{0, 0, 0}, &TForm1::RxSpeedButton2Click, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SetWorking(c.from[0], c.from[1], c.from[2]);
        TakeRefreshes();
        (form.get()->*c.nudge)();
        EXPECT_EQ(Working(), c.to);
        EXPECT_EQ(TakeRefreshes(), c.refreshes);
    }
    EXPECT_EQ(form->StoredColors()[ctBackground], (TStoredColor{255, 255, 255}));
}

TEST_F(MainWindowTest, CopyBodyTagCopiesTheWholeBoxAndLeavesTheCaretAtTheStart) {
    form->CopyBodyTag1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Tag());
    EXPECT_TRUE(QApplication::clipboard()->text().contains('\n'));

    form->green_slider->setValue(0);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        R"(<BODY BGCOLOR="#FF00FF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
    EXPECT_EQ(form->bodytag->textCursor().position(), 0);
    EXPECT_FALSE(form->bodytag->textCursor().hasSelection());
}

TEST_F(MainWindowTest, CopyLeavesTheHexFieldSelectionOnTheClipboard) {
    form->bodytag->selectAll();
    form->Edit2->setSelection(1, 2);
    form->Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "FF");
}

TEST_F(MainWindowTest, MenuShortcutsWinOverTheEditBoxes) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QSignalSpy copy(form->Copy1, &QAction::triggered);
    QSignalSpy tag(form->CopyBodyTag1, &QAction::triggered);
    QSignalSpy exit(form->Exit1, &QAction::triggered);

    form->Edit2->setFocus();
    form->Edit2->selectAll();
    QTest::keyClick(form->Edit2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 1);
    QTest::keyClick(form->Edit2, Qt::Key_F2);
    EXPECT_EQ(tag.count(), 1);

    form->bodytag->setFocus();
    QTest::keyClick(form->bodytag, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 2);

    form->Edit2->setFocus();
    form->Edit2->selectAll();
    QTest::keyClick(form->Edit2, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(form->Edit2->text(), "#FFFFFF");  // not cut
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, HintLineFollowsTheListedControlsOnly) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto moveOver = [](QWidget* w, QPoint at) { QTest::mouseMove(w, at); };

    moveOver(form->SpeedButton4, {10, 10});
    EXPECT_EQ(Hint(), "Click here to choose a background image");
    moveOver(form->Label1, {5, 5});
    EXPECT_EQ(Hint(), "Click here to choose a background image");
    moveOver(form->Surface, {275, 180});
    EXPECT_EQ(Hint(), "");
    moveOver(form->bodytag, {20, 20});
    EXPECT_EQ(Hint(), "Copy and paste this bodytag into your html document");
    moveOver(form->Edit2, {5, 5});
    EXPECT_EQ(Hint(), "Copy and paste this bodytag into your html document");
    moveOver(form->RxSpeedButton2, {5, 20});
    EXPECT_EQ(Hint(), "Click here to make the active color darker");
    moveOver(form->Panel2->Label14(), {5, 5});
    EXPECT_EQ(Hint(), "Click here to make the active color darker");
    moveOver(form->Panel2, {20, 100});
    EXPECT_EQ(Hint(), "Preview area click to changes between the different text");
}

TEST_F(MainWindowTest, SampleClicksSelectTheirTarget) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QLabel* visited = form->Panel2->Label11();
    // Between "Visited" and "Link".
    const int gap = visited->fontMetrics().horizontalAdvance("Visited ") - 2;
    QTest::mouseClick(visited, Qt::LeftButton, {}, QPoint(gap, visited->height() / 2));
    EXPECT_EQ(form->CurrentTarget(), ctVisitedLink);
    EXPECT_TRUE(form->VisitedLinkColorCheck->isChecked());

    QTest::mouseClick(form->Panel2->Label14(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(form->CurrentTarget(), ctVisitedLink);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, EnterRgbValueAppliesToTheTargetCurrentAtAccept) {
    TForm3 dialog;
    dialog.SetChannelSliders(form->red_slider, form->green_slider, form->blue_slider);
    form->SetEnterRgbDialog(&dialog);
    form->SpeedButton5Click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.Edit1->setText("FF8000");
    form->NewLinkColorCheck->trigger();
    dialog.Button1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(form->CurrentTarget(), ctNewLink);
    EXPECT_EQ(Working(), (std::array{255, 128, 0}));
    EXPECT_EQ(form->Panel2->Label10()->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    form->BGColorCheck->trigger();
    EXPECT_EQ(form->StoredColors()[ctNewLink], (TStoredColor{255, 128, 0}));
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
    DialogScript() {
        TFileDialog::SetRunner([this](const TFileDialog& d, QWidget*) {
            offered.push_back(d.FileName);
            if (answers.empty()) {
                return TFileDialog::Answer{};
            }
            const QString name = answers.front();
            answers.erase(answers.begin());
            return TFileDialog::Answer{!name.isEmpty(), name, 1};
        });
    }
    ~DialogScript() { TFileDialog::SetRunner({}); }
    std::vector<QString> answers;  // an empty name cancels
    std::vector<QString> offered;
};

TEST_F(MainWindowTest, ImageToggleLoadsRemovesAndRefreshes) {
    TempDir dir;
    const std::string gif = dir.Write(
        "tile & co.GIF", {reinterpret_cast<const char*>(kOnePixelGif), sizeof kOnePixelGif});
    DialogScript dialogs;

    dialogs.answers = {""};
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);  // cancelled: nothing but the refresh
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_FALSE(Tag().contains('\n'));
    EXPECT_FALSE(form->Background.BackgroundImageSet);

    dialogs.answers = {QString::fromStdString(gif)};
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_TRUE(form->Background.BackgroundImageSet);
    EXPECT_FALSE(form->Panel2->panel()->isVisibleTo(form->Panel2));
    EXPECT_TRUE(Tag().endsWith(
        QString::fromStdString(" Background=\"" + dir.File("tile &amp; co.GIF") + "\">")));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseMove(form->SpeedButton4, {5, 5});
    EXPECT_EQ(Hint(), "Click here to remove background image");

    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);  // removes without a dialog
    EXPECT_EQ(dialogs.offered.size(), 2u);
    EXPECT_FALSE(form->Background.BackgroundImageSet);
    EXPECT_FALSE(Tag().contains("Background"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, ImageThatCannotBeReadReportsAndKeepsTheState) {
    TempDir dir;
    DialogScript dialogs;
    const QString missing = QString::fromStdString(dir.File("missing.gif"));
    dialogs.answers = {missing};
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File not found.");
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(TakeRefreshes(), 0);
    EXPECT_FALSE(form->Background.BackgroundImageSet);
    EXPECT_TRUE(form->Panel2->panel()->isVisibleTo(form->Panel2));

    dialogs.answers = {QString::fromStdString(dir.Write("photo.jpg", "\xFF\xD8\xFF"))};
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(dialogs.offered.back(), missing);  // the name typed last time
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Cannot read file type");
    EXPECT_FALSE(boxes[1].errorIcon);
    EXPECT_TRUE(form->Background.BackgroundImageSet);
    EXPECT_EQ(TakeRefreshes(), 1);
}

TEST_F(MainWindowTest, SchemeRoundTripThroughTheCommands) {
    TempDir dir;
    DialogScript dialogs;
    form->TextColorcheck->trigger();
    SetWorking(10, 20, 30);
    dialogs.answers = {QString::fromStdString(dir.File("scheme"))};
    form->Save1->trigger();  // no name yet: asks
    ASSERT_EQ(dialogs.offered.size(), 1u);
    const std::string saved = dir.File("scheme.tnr");
    EXPECT_EQ(tintorel_test::ReadWholeFile(saved),
              "255\r\n10\r\n0\r\n0\r\n0\r\n255\r\n20\r\n0\r\n0\r\n0\r\n255\r\n30\r\n0\r\n0\r\n0\r\n"
              "false\r\n");
    SetWorking(40, 50, 60);
    form->Save1->trigger();  // now saves at once
    EXPECT_EQ(dialogs.offered.size(), 1u);
    EXPECT_TRUE(tintorel_test::ReadWholeFile(saved).find("\r\n40\r\n") != std::string::npos);

    const std::string odd = dir.Write("odd.tnr",
                                      "300\r\n-"
                                      "5\r\n0\r\n0\r\n0\r\n255\r\n0\r\n0\r\n0\r\n0\r\n255\r\n0\r\n0"
                                      "\r\n0\r\n0\r\nTrue\r\nignored\r\n");
    dialogs.answers = {QString::fromStdString(odd)};
    form->loadColors1->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->CurrentTarget(), ctBackground);
    EXPECT_TRUE(form->BGColorCheck->isChecked());
    EXPECT_EQ(Working(), (std::array{255, 255, 255}));
    EXPECT_EQ(form->StoredColors()[ctText], (TStoredColor{0, 0, 0}));
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");

    dialogs.answers = {};
    form->Save1->trigger();  // loading did not change where Save writes
    EXPECT_EQ(dialogs.offered.size(), 2u);
    EXPECT_TRUE(tintorel_test::ReadWholeFile(saved).rfind("255\r\n0\r\n", 0) == 0);
}

TEST_F(MainWindowTest, ABadSchemeLineStopsTheLoadWithItsMessage) {
    TempDir dir;
    DialogScript dialogs;
    dialogs.answers = {QString::fromStdString(dir.Write("bad.tnr", "1\r\n2\r\n12 \r\n"))};
    form->loadColors1->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'12 ' is not a valid integer value.");
    EXPECT_EQ(form->StoredColors()[ctBackground].Red, 1);
    EXPECT_EQ(form->StoredColors()[ctText].Red, 2);
    EXPECT_EQ(Working(), (std::array{255, 255, 255}));
    EXPECT_EQ(TakeRefreshes(), 0);
}

}  // namespace
