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

#include "app/error_box.h"
#include "platform/channel_slider.h"
#include "platform/flat_button.h"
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
