// Undo and Redo through the window as a user reaches them: the Edit menu's items and keys, a
// slider dragged with the mouse, the file commands, and the edits' own undo.
#include "ui/main_window.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "image/image_fixtures.h"
#include "support/box_recorder.h"
#include "support/temp_files.h"
#include "ui/file_dialogs.h"
#include "ui/preview_area.h"
#include "widgets/channel_slider.h"
#include "widgets/flat_button.h"

namespace {

using tintorel_test::TempDir;

// Background 10, 20, 30; text 40, 50, 60; the links black; no image.
constexpr const char* kScheme =
    "10\r\n40\r\n0\r\n0\r\n0\r\n20\r\n50\r\n0\r\n0\r\n0\r\n30\r\n60\r\n0\r\n0\r\n0\r\nfalse\r\n";

class MainWindowUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file dialog answers with the next name; none left, or an empty one, cancels.
        TFileDialog::SetRunner([this](const TFileDialog&, QWidget*) {
            if (answers.empty()) {
                return TFileDialog::Answer{};
            }
            const QString name = QString::fromStdString(answers.front());
            answers.erase(answers.begin());
            return TFileDialog::Answer{!name.isEmpty(), name, 1};
        });
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        refreshes = std::make_unique<QSignalSpy>(form.get(), &TForm1::colorsRefreshed);
    }
    void TearDown() override { TFileDialog::SetRunner({}); }

    template <typename W = QWidget>
    W* Control(const char* name) const {
        W* object = form->findChild<W*>(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    QAction* Action(const char* name) const { return Control<QAction>(name); }
    TRxSlider* Red() const { return Control<TRxSlider>("red_slider"); }
    QLineEdit* HexField() const { return Control<QLineEdit>("Edit2"); }
    QPlainTextEdit* TagBox() const { return Control<QPlainTextEdit>("bodytag"); }
    QString Tag() const { return TagBox()->toPlainText(); }
    const TColorEditor& Editor() const { return form->ColorEditor(); }
    bool CanUndo() const { return Action("Undo1")->isEnabled(); }
    bool CanRedo() const { return Action("Redo1")->isEnabled(); }
    int TakeRefreshes() {
        const int n = static_cast<int>(refreshes->count());
        refreshes->clear();
        return n;
    }
    void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(to, key, modifiers);
    }
    // Drags the red slider's thumb by `dx` pixels, moving a pixel at a time.
    void DragRed(int dx) {
        const QPoint from = Red()->thumbRect().center();
        QTest::mousePress(Red(), Qt::LeftButton, {}, from);
        const int step = dx < 0 ? -1 : 1;
        for (int moved = step; moved != dx + step; moved += step) {
            QTest::mouseMove(Red(), from + QPoint(moved, 0));
        }
        QTest::mouseRelease(Red(), Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    // The colour the preview shows at the middle of its left edge: the fill or the wallpaper.
    QRgb PreviewCorner() const {
        auto* preview = Control<TPreviewArea>("Panel2");
        return preview->grab().toImage().pixel(2, TPreviewArea::kHeight / 2) & 0xFFFFFF;
    }

    tintorel_test::TBoxRecorder recorder;
    std::vector<MessageBoxRecord>& boxes = recorder.shown;
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    std::unique_ptr<QSignalSpy> refreshes;
    std::vector<std::string> answers;
};

TEST_F(MainWindowUndoTest, EditEndsWithUndoAndRedoGreyedUntilThereIsSomethingToDo) {
    QMenu* edit = nullptr;
    for (QAction* menu : form->menuBar()->actions()) {
        if (menu->text() == "&Edit") {
            edit = menu->menu();
        }
    }
    ASSERT_NE(edit, nullptr);
    QStringList items;
    for (QAction* item : edit->actions()) {
        items << (item->isSeparator() ? "-" : item->objectName());
    }
    EXPECT_EQ(items,
              (QStringList{"CopyBodyTag1", "Copy1", "-", "CopyCss1", "-", "Undo1", "Redo1"}));
    EXPECT_EQ(Action("Undo1")->text(), "&Undo");
    EXPECT_EQ(Action("Redo1")->text(), "&Redo");
    EXPECT_EQ(Action("Undo1")->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    EXPECT_EQ(Action("Redo1")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));

    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    Action("TextColorcheck")->trigger();  // selecting a target is no change
    EXPECT_FALSE(CanUndo());
    Key(Red(), Qt::Key_End, Qt::NoModifier);
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());
    Action("Undo1")->trigger();
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(CanRedo());
    Action("Save1")->trigger();  // cancelled; a save would not clear the steps either
    Action("Redo1")->trigger();
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());
}

TEST_F(MainWindowUndoTest, CtrlZUndoesAWholeDragAndTheRedoKeysRedoIt) {
    Action("TextColorcheck")->trigger();
    Key(Red(), Qt::Key_End, Qt::NoModifier);  // one step: red 0 to 255
    const QString before = Tag();
    DragRed(-20);
    const int dragged = Red()->value();
    ASSERT_LT(dragged, 255);
    Action("BGColorCheck")->trigger();  // the change was made on the text colour
    TakeRefreshes();

    Key(form.get(), Qt::Key_Z);
    EXPECT_TRUE(Action("TextColorcheck")->isChecked());
    EXPECT_EQ(Editor().CurrentTarget(), ctText);
    EXPECT_EQ(Red()->value(), 255);
    EXPECT_EQ(Tag(), before);
    EXPECT_EQ(TakeRefreshes(), 1);

    Key(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Red()->value(), dragged);
    Key(form.get(), Qt::Key_Z);
    Key(form.get(), Qt::Key_Z);  // the End key step
    EXPECT_EQ(Red()->value(), 0);
    EXPECT_FALSE(CanUndo());
    Key(form.get(), Qt::Key_Y);
    EXPECT_EQ(Red()->value(), 255);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowUndoTest, UndoingALoadPutsBackEveryColourAndTheTargetBeforeIt) {
    TempDir dir;
    Action("VisitedLinkColorCheck")->trigger();
    Key(Red(), Qt::Key_Right, Qt::NoModifier);  // visited link red 10, not yet stored
    const QString before = Tag();
    const TPage page = Editor().EditedPage();
    auto* visited = Control<TPreviewArea>("Panel2")->Label11();
    const QColor visitedColor = visited->palette().color(QPalette::WindowText);

    answers = {dir.Write("page.tnr", kScheme)};
    Action("loadColors1")->trigger();
    ASSERT_NE(Tag(), before);
    TakeRefreshes();

    Action("Undo1")->trigger();
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_EQ(Tag(), before);
    EXPECT_EQ(Editor().EditedPage(), page);
    EXPECT_TRUE(Action("VisitedLinkColorCheck")->isChecked());
    EXPECT_EQ(Red()->value(), 10);
    EXPECT_EQ(visited->palette().color(QPalette::WindowText), visitedColor);

    // Redo ends on the background, where the load ended.
    Action("Redo1")->trigger();
    EXPECT_TRUE(Action("BGColorCheck")->isChecked());
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#0A141E" TEXT="#28323C" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowUndoTest, UndoingAnImageBringsBackTheFillAndThePictureBefore) {
    TempDir dir;
    const std::string gif = dir.Write("tile.gif", image_test::TinyGif());     // red and blue
    const std::string bmp = dir.Write("tile.bmp", image_test::BuildBmp({}));  // all 0x111111
    const QRgb white = PreviewCorner();
    answers = {gif};
    QTest::mouseClick(Control<TSpeedButton>("SpeedButton4"), Qt::LeftButton);
    ASSERT_TRUE(Editor().Page().BackgroundImageSet);
    const QRgb gifCorner = PreviewCorner();
    ASSERT_NE(gifCorner, white);
    form->OpenFile(bmp);  // as a drop would: replaces the image in use
    ASSERT_EQ(PreviewCorner(), 0x111111u);

    Action("Undo1")->trigger();
    EXPECT_EQ(Editor().Page().BackgroundImagePath, gif);
    EXPECT_EQ(PreviewCorner(), gifCorner) << "the earlier picture again";
    Action("Undo1")->trigger();
    EXPECT_FALSE(Editor().Page().BackgroundImageSet);
    EXPECT_TRUE(Control<TPreviewArea>("Panel2")->panel()->isVisibleTo(form.get()));
    EXPECT_EQ(PreviewCorner(), white);
    EXPECT_FALSE(Tag().contains("Background"));
    EXPECT_EQ(Control<QAction>("ToolsImage1")->text(), "&Background Image...");

    Action("Redo1")->trigger();
    EXPECT_TRUE(Editor().Page().BackgroundImageSet);
    EXPECT_EQ(PreviewCorner(), gifCorner);
    EXPECT_TRUE(Tag().contains("Background"));
    EXPECT_TRUE(boxes.empty());

    // A picture that can no longer be read: the page comes back all the same, and the box
    // says why the preview does not show it.
    Action("Redo1")->trigger();  // the bitmap again
    std::filesystem::remove(gif);
    Action("Undo1")->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File not found.");
    EXPECT_TRUE(Editor().Page().BackgroundImageSet);
    EXPECT_EQ(Editor().Page().BackgroundImagePath, gif);
    EXPECT_TRUE(CanRedo());
}

TEST_F(MainWindowUndoTest, TheEditsKeepTheirOwnUndoWhileTheyHoldTyping) {
    Key(Red(), Qt::Key_Left, Qt::NoModifier);  // a page step: red 240
    HexField()->setFocus();
    HexField()->end(false);
    QTest::keyClicks(HexField(), "9");
    ASSERT_EQ(HexField()->text(), "#F0FFFF9");

    Key(HexField(), Qt::Key_Z);
    EXPECT_EQ(HexField()->text(), "#F0FFFF");
    EXPECT_EQ(Red()->value(), 240) << "the edit's undo, not the menu's";
    Key(HexField(), Qt::Key_Y);
    EXPECT_EQ(HexField()->text(), "#F0FFFF9");
    Key(HexField(), Qt::Key_Z);
    Key(HexField(), Qt::Key_Z);  // nothing typed is left: the menu's
    EXPECT_EQ(Red()->value(), 255);

    TagBox()->setFocus();
    QTest::keyClicks(TagBox(), "x");
    Key(TagBox(), Qt::Key_Z);
    EXPECT_FALSE(Tag().contains('x'));
    EXPECT_EQ(Red()->value(), 255);
    Key(TagBox(), Qt::Key_Y);  // the edit's redo
    EXPECT_TRUE(Tag().startsWith('x'));
    Key(Red(), Qt::Key_Left, Qt::NoModifier);  // the refresh rewrites the box: no typing left
    TagBox()->setFocus();
    Key(TagBox(), Qt::Key_Z);
    EXPECT_EQ(Red()->value(), 255);
}

TEST_F(MainWindowUndoTest, ASetColourIsOneStepOnItsTarget) {
    form->SetTargetColor(ctNewLink, {1, 2, 3});
    EXPECT_TRUE(Action("NewLinkColorCheck")->isChecked());
    EXPECT_TRUE(Tag().contains(R"(LINK="#010203")"));
    Action("BGColorCheck")->trigger();
    TakeRefreshes();
    Action("Undo1")->trigger();
    EXPECT_EQ(TakeRefreshes(), 1);
    EXPECT_TRUE(Action("NewLinkColorCheck")->isChecked());
    EXPECT_EQ(Editor().EditedPage(), StartPage());
    EXPECT_FALSE(CanUndo());
}

}  // namespace
