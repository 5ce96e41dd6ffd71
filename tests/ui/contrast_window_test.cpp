// The Tools menu, Copy CSS and the "Contrast" window, driven through the main window as a user
// would: menu items, shortcuts, sliders.

#include "ui/contrast_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <span>

#include "core/color_vision.h"
#include "image/image_fixtures.h"
#include "shell/error_box.h"
#include "support/box_recorder.h"
#include "support/temp_files.h"
#include "ui/color_picker.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/preview_area.h"
#include "widgets/channel_slider.h"
#include "widgets/flat_button.h"

namespace {

using tintorel_test::TempDir;

// Shows a main window for each test and reaches the rest through it by object name. Menu actions
// and sliders make the changes, Settle lets the Contrast window catch up, and Text and Row read
// its labels.
class ContrastWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        // The window goes first, while the runners and the box recorder are still in place for
        // whatever it does at its end.
        form.reset();
        TFileDialog::SetRunner({});
        TColorDialog::SetRunner({});
    }

    // The window refreshes once the event loop comes round after a change, and at most once a
    // frame.
    void Settle() const {
        // This turn of the loop lets a queued refresh run or be put off to the next frame; the
        // loop below waits for one put off. Without a Contrast window this line is all that
        // happens.
        QCoreApplication::processEvents();
        auto* window = form->findChild<TContrastWindow*>();
        // At most 500 waits of 2 ms, about a second, so a refresh that stays due makes the next
        // check fail instead of hanging the test.
        for (int i = 0; window != nullptr && window->RefreshDue() && i < 500; ++i) {
            QTest::qWait(2);
        }
    }

    // A missing child fails the test but does not end it: the null pointer is returned, so a
    // caller that can meet one has to assert before using it.
    template <typename W = QWidget>
    W* Find(QObject* parent, const QString& name) const {
        W* child = parent->findChild<W*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    QAction* Action(const char* name) const { return Find<QAction>(form.get(), name); }
    TRxSlider* Slider(const char* name) const { return Find<TRxSlider>(form.get(), name); }

    // Goes through the menu item, which also shows a window that was hidden. Null if none came up,
    // so the tests assert on the result.
    TContrastWindow* OpenContrast() {
        Action("CheckContrast1")->trigger();
        auto* window = form->findChild<TContrastWindow*>();
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Label names are a column and a row counted from 1: "rowMeasure" and 1 give rowMeasure1.
    std::string Text(TContrastWindow* w, const char* column, int row) const {
        return Find<QLabel>(w, column + QString::number(row))->text().toStdString();
    }
    // Joins name, measure and body text verdict, as in "New link against text: 1.00:1 not needed:
    // links are underlined".
    std::string Row(TContrastWindow* w, int row) const {
        return Text(w, "rowName", row) + ": " + Text(w, "rowMeasure", row) + " " +
               Text(w, "rowVerdict", row);
    }
    // Opens the image as a file, without the menu or a file dialog. The file lives in `dir`, so
    // the caller keeps that folder for as long as it needs the image.
    std::string UseImage(const TempDir& dir) {
        const std::string gif = dir.Write("tile.gif", image_test::BlackWhiteGif());
        EXPECT_TRUE(form->OpenFile(gif));
        return gif;
    }

    tintorel_test::TBoxRecorder recorder;
    std::vector<MessageBoxRecord>& boxes = recorder.shown;
    // Held by pointer so that SetUp can build it and TearDown can destroy it at a chosen moment.
    std::unique_ptr<TForm1> form;
};

TEST_F(ContrastWindowTest, ToolsMenuSitsBetweenOptionsAndHelpAndRunsTheButtonCommands) {
    QStringList menus;
    for (QAction* a : form->menuBar()->actions()) {
        menus << a->text();
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Options", "&Tools", "&Help"}));

    TForm3 dialog;
    form->SetEnterRgbDialog(&dialog);
    Action("ToolsEnterRgb1")->trigger();
    EXPECT_TRUE(dialog.isVisible());

    // Plays a user who picks a colour and presses OK, so the command finishes inside trigger().
    TColorDialog::SetRunner([](QColorDialog& picker) {
        picker.setCurrentColor(QColor(0x12, 0x34, 0x56));
        return true;
    });
    Action("ToolsPickColor1")->trigger();
    // TColorDialog keeps red in the low byte, while the field writes red first; a mix-up would
    // give #563412.
    EXPECT_EQ(Find<QLineEdit>(form.get(), "Edit2")->text(), "#123456");
    EXPECT_EQ(Action("CheckContrast1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
}

TEST_F(ContrastWindowTest, TheImageItemNamesWhatItWillDo) {
    TempDir dir;
    const std::string gif = dir.Write("tile.gif", image_test::BlackWhiteGif());
    // Gives the same file whenever it is asked, so the caption changes below come from the page's
    // state and not from a different answer.
    TFileDialog::SetRunner([&](const TFileDialog&, QWidget*) {
        return TFileDialog::Answer{true, QString::fromStdString(gif), 1};
    });
    QAction* image = Action("ToolsImage1");
    EXPECT_EQ(image->text(), "&Background Image...");
    image->trigger();
    EXPECT_TRUE(form->ColorEditor().Page().BackgroundImageSet);
    EXPECT_EQ(image->text(), "Remove &Background Image");
    // With an image set, the same item removes it. Had it asked for a file again, the runner would
    // have supplied one and the image would still be set.
    image->trigger();
    EXPECT_FALSE(form->ColorEditor().Page().BackgroundImageSet);
    EXPECT_EQ(image->text(), "&Background Image...");
    // The caption has to follow the page, whichever way the image came in.
    UseImage(dir);  // not through the menu
    EXPECT_EQ(image->text(), "Remove &Background Image");
}

TEST_F(ContrastWindowTest, ShortcutsWorkFromEitherEdit) {
    // Shortcuts go to the active window; on a real X server the window manager activates it
    // in its own time.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* hexField = Find<QLineEdit>(form.get(), "Edit2");
    auto* tagBox = Find<QPlainTextEdit>(form.get(), "bodytag");
    for (QWidget* edit : {static_cast<QWidget*>(hexField), static_cast<QWidget*>(tagBox)}) {
        // Otherwise the second round could pass on the text the first one copied.
        QApplication::clipboard()->clear();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith("body {\n"));
        // Qt's own edits on X11 take Ctrl+K as delete to the end of the line, so the program's
        // shortcut has to win over the focused edit.
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
        auto* window = form->findChild<TContrastWindow*>();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // Hidden again so that the next round shows that its own key press opened the window.
        window->hide();
    }
    EXPECT_EQ(hexField->text(), "#FFFFFF");  // Ctrl+K left the text alone
}

TEST_F(ContrastWindowTest, CopyCssTakesTheWorkingColourAndTheImage) {
    Action("TextColorcheck")->trigger();
    // Text starts black, so moving red alone makes it #110000. No other target is chosen
    // afterwards, so the CSS has to take the colour from the sliders.
    Slider("red_slider")->setValue(0x11);  // not yet stored
    TempDir dir;
    const std::string gif = UseImage(dir);
    Action("CopyCss1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "body {\n"
              "  background-color: #FFFFFF;\n"
              "  color: #110000;\n"
              "  background-image: url(\"file://" +
                  gif +
                  "\");\n"
                  "}\n"
                  "a:link {\n"
                  "  color: #000000;\n"
                  "}\n"
                  "a:visited {\n"
                  "  color: #000000;\n"
                  "}\n"
                  "a:active {\n"
                  "  color: #000000;\n"
                  "}\n");
}

// Follows the ratio through known colours. The ratio is (lighter + 0.05) / (darker + 0.05) of the
// relative luminances, and the window cuts it to two decimals instead of rounding.
TEST_F(ContrastWindowTest, RowsFollowEverySliderMove) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Contrast");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(Row(window, 1), "Text on background: 21.00:1 \u2713 AA pass AAA pass");
    // Both colours are still black, hence 1.00:1, yet it is no failure: underlined links need no
    // contrast with the text.
    EXPECT_EQ(Row(window, 5), "New link against text: 1.00:1 not needed: links are underlined");

    // The background to #777777, one channel at a time.
    Slider("red_slider")->setValue(0x77);
    Settle();
    EXPECT_EQ(Text(window, "rowMeasure", 1), "17.53:1");
    Slider("green_slider")->setValue(0x77);
    Slider("blue_slider")->setValue(0x77);
    Settle();
    // #777777 has luminance 0.1845, so black text on it gives 0.2345 / 0.05 = 4.689, shown as
    // 4.68. That is over 4.5 for AA and under 7 for AAA.
    EXPECT_EQ(Row(window, 1), "Text on background: 4.68:1 \u2713 AA pass AAA fail");
    Action("TextColorcheck")->trigger();
    Slider("red_slider")->setValue(0xFF);
    Slider("green_slider")->setValue(0xFF);
    Slider("blue_slider")->setValue(0xFF);
    Settle();
    // White text on the same grey gives 1.05 / 0.2345 = 4.478, just short of 4.5. Rounding would
    // have shown 4.48.
    EXPECT_EQ(Row(window, 1), "Text on background: 4.47:1 \u2717 AA fail AAA fail");
    // The links are still black, so the text turning white takes this row from 1.00 to 21.00.
    EXPECT_EQ(Row(window, 5), "New link against text: 21.00:1 not needed: links are underlined");
}

TEST_F(ContrastWindowTest, LinksAgainstTextCountOnlyWhileLinksAreNotUnderlined) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    auto* underlined = Find<QCheckBox>(window, "linksUnderlined");
    ASSERT_NE(underlined, nullptr);
    EXPECT_EQ(underlined->text(), "Links are &underlined");
    EXPECT_TRUE(underlined->isChecked());
    // Rows 5 to 7 compare the links with the text; rows 1 to 4 are measured against the
    // background.
    for (int row = 5; row <= 7; ++row) {
        EXPECT_EQ(Text(window, "rowVerdict", row), "not needed: links are underlined");
        EXPECT_FALSE(Find<QPushButton>(window, "rowSuggestAA" + QString::number(row))->isVisible());
    }
    // The checks follow without Settle: the rows must answer the checkbox at once, unlike a slider
    // move.
    underlined->click();
    EXPECT_EQ(Row(window, 5), "New link against text: 1.00:1 \u2717 3:1 fail");
    EXPECT_EQ(Text(window, "rowLarge", 5), "\u2717 3:1 fail");
    // One threshold: the AA button offers the colour that passes it, AAA holds nothing more.
    EXPECT_EQ(Find<QPushButton>(window, "rowSuggestAA5")->text(), "#5A5A5A (AA)");
    underlined->click();
    EXPECT_EQ(Text(window, "rowVerdict", 5), "not needed: links are underlined");
}

TEST_F(ContrastWindowTest, EachRowGivesItsLargeTextVerdictAndApca) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    // Text #777777 on the white background: 4.47:1 fails body text, passes large text AA.
    Action("TextColorcheck")->trigger();
    for (const char* slider : {"red_slider", "green_slider", "blue_slider"}) {
        Slider(slider)->setValue(0x77);
    }
    Settle();
    EXPECT_EQ(Text(window, "rowVerdict", 1), "\u2717 AA fail AAA fail");
    // Large text has lower limits, 3:1 for AA and 4.5:1 for AAA, so the same 4.47 passes the first
    // and misses the second.
    EXPECT_EQ(Text(window, "rowLarge", 1), "\u2713 AA pass AAA fail");
    EXPECT_EQ(Text(window, "rowApca", 1), "Lc 71.1 content text");
    EXPECT_EQ(Text(window, "rowApca", 2), "Lc 106.0 body text");
    // This row compares two text colours, not a text with its background, so it has no Lc value.
    EXPECT_EQ(Text(window, "rowApca", 5), "");
}

TEST_F(ContrastWindowTest, ASuggestionAppliesToItsTargetAsOneUndoStep) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    Action("NewLinkColorCheck")->trigger();
    for (const char* slider : {"red_slider", "green_slider", "blue_slider"}) {
        Slider(slider)->setValue(0x77);
    }
    // Choosing another target stores the link's colour. It also means that the suggestion must
    // reach the link while the sliders are on the background.
    Action("BGColorCheck")->trigger();  // the link's colour is stored; another target is current
    Settle();
    auto* aa = Find<QPushButton>(window, "rowSuggestAA2");
    auto* aaa = Find<QPushButton>(window, "rowSuggestAAA2");
    ASSERT_TRUE(aa != nullptr && aaa != nullptr);
    EXPECT_TRUE(aa->isVisible());
    // On white #767676 gives 4.54:1, the first grey darker than #777777 to pass 4.5. #595959 gives
    // 7.005 and passes 7, where #5A5A5A would give 6.90.
    EXPECT_EQ(aa->text(), "#767676 (AA)");
    EXPECT_EQ(aaa->text(), "#595959 (AAA)");
    EXPECT_FALSE(Find<QPushButton>(window, "rowSuggestAA1")->isVisible());  // black text passes

    aaa->click();
    Settle();
    auto* tagBox = Find<QPlainTextEdit>(form.get(), "bodytag");
    EXPECT_NE(tagBox->toPlainText().indexOf("LINK=\"#595959\""), -1)
        << tagBox->toPlainText().toStdString();
    EXPECT_EQ(Text(window, "rowVerdict", 2), "\u2713 AA pass AAA pass");
    // The AAA colour passes both limits, so neither button has anything left to offer.
    EXPECT_FALSE(aa->isVisible());
    EXPECT_FALSE(aaa->isVisible());
    // One step back gives the link its #777777 again.
    Action("Undo1")->trigger();
    Settle();
    EXPECT_NE(tagBox->toPlainText().indexOf("LINK=\"#777777\""), -1)
        << tagBox->toPlainText().toStdString();
    EXPECT_EQ(aa->text(), "#767676 (AA)");
}

TEST_F(ContrastWindowTest, CopyCssAsOffersEachForm) {
    auto* forms = Find<QAction>(form.get(), "CopyCssAs1");
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->text(), "Copy CSS &As");
    struct Case {
        const char* name;
        const char* caption;
        const char* background;
    };
    // The same white background in each notation. The last form names a variable in the body rule
    // instead of writing the colour there.
    const Case cases[] = {
        {"CopyCssHex1", "&Hex", "#FFFFFF"},
        {"CopyCssRgb1", "&rgb()", "rgb(255, 255, 255)"},
        {"CopyCssHsl1", "h&sl()", "hsl(0, 0%, 100%)"},
        {"CopyCssOklch1", "&oklch()", "oklch(100% 0 0)"},
        {"CopyCssProperties1", "Custom &Properties", "var(--page-background)"},
    };
    for (const auto& c : cases) {
        QAction* item = Action(c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), c.caption);
        item->trigger();
        const std::string css = QApplication::clipboard()->text().toStdString();
        // Looks for the whole declaration, from its indent to the semicolon and line end, so a
        // longer or differently written value does not match.
        EXPECT_NE(css.find(std::string("  background-color: ") + c.background + ";\n"),
                  std::string::npos)
            << c.name << "\n"
            << css;
    }
}

TEST_F(ContrastWindowTest, AThreeChannelCommandRefreshesItOnceTheLoopComesRound) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    Settle();
    // The click is delivered directly, without a turn of the event loop, so a refresh that waits
    // for the loop cannot have run by the next check.
    QTest::mouseClick(Find<TRxSpeedButton>(form.get(), "RxSpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(Text(window, "rowMeasure", 1), "21.00:1");  // three changes, nothing done yet
    Settle();
    // The button took each channel from 0xFF to 0xFB: luminance 0.9647 gives 1.0147 / 0.05 =
    // 20.29.
    EXPECT_EQ(Text(window, "rowMeasure", 1), "20.29:1");  // #FBFBFB
}

TEST_F(ContrastWindowTest, RowTextsAreSelectableWhileThePointerIsOverTheWindow) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    Settle();
    auto* name = Find<QLabel>(window, "rowName1");
    auto* measure = Find<QLabel>(window, "rowMeasure1");
    // Enter and Leave are sent by hand, so the result does not hang on where the real pointer is.
    // Leave comes first to start from a known state.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    EXPECT_EQ(measure->textInteractionFlags(), Qt::NoTextInteraction);
    const QPointF at(5, 5);
    QEnterEvent enter(at, at, window->mapToGlobal(at));
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_EQ(name->textInteractionFlags(), Qt::TextSelectableByMouse);
    EXPECT_EQ(measure->textInteractionFlags(), Qt::TextSelectableByMouse);

    // "21" of "21.00:1". The next Leave makes the unselected label plain again but must not clear
    // this one's selection.
    measure->setSelection(0, 2);
    QCoreApplication::sendEvent(window, &leave);
    EXPECT_EQ(name->textInteractionFlags(), Qt::NoTextInteraction);
    // A selection stays for Copy.
    EXPECT_EQ(measure->selectedText(), measure->text().left(2));
}

// What the Contrast window shows at the moment the preview paints.
class TRowAtPaint : public QObject {
public:
    // Filters the preview's events but reads the label. It owns neither, and the label must still
    // exist when the preview paints.
    TRowAtPaint(QWidget* preview, QLabel* row) : row_(row) { preview->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // Keeps the text at the first paint; later paints come after the refresh and would
        // overwrite the old value the test looks for.
        if (event->type() == QEvent::Paint && !seen) {
            seen = row_->text();
        }
        // Lets the event through, so the preview still paints.
        return false;
    }
    // Empty until a paint arrives, so a preview that did not repaint fails the comparison too.
    std::optional<QString> seen;

private:
    QLabel* row_;
};

TEST_F(ContrastWindowTest, TheMainWindowPaintsTheStepBeforeItRefreshes) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    // Finishes pending paints and refreshes before the filter is installed, so the first paint it
    // sees belongs to the slider move.
    Settle();
    TRowAtPaint atPaint(Find<TPreviewArea>(form.get(), "Panel2"),
                        Find<QLabel>(window, "rowMeasure1"));
    Slider("red_slider")->setValue(0);
    Settle();
    // The old ratio while the preview already paints the new colour: the main window comes first
    // and the Contrast window follows.
    EXPECT_EQ(atPaint.seen, "21.00:1");
    // #00FFFF has luminance 0.7874, so 0.8374 / 0.05 = 16.748, cut to 16.74.
    EXPECT_EQ(Text(window, "rowMeasure", 1), "16.74:1");  // #00FFFF
}

TEST_F(ContrastWindowTest, AnImageInUseIsMeasuredInsteadOfTheBackgroundColour) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    TempDir dir;
    UseImage(dir);
    Settle();
    for (int row = 1; row <= 4; ++row) {
        // Text and links are black, so the image's black half gives the lowest ratio, 1.00:1, and
        // is the 50 % below the limit; its white half gives 21:1.
        EXPECT_EQ(Text(window, "rowMeasure", row), "1.00:1 lowest, 50 % of the image below 4.5:1")
            << row;
    }
    EXPECT_EQ(Text(window, "rowVerdict", 1), "\u2717 AA fail AAA fail");
    EXPECT_EQ(Text(window, "rowMeasure", 5), "1.00:1");  // link against text

    Action("ToolsImage1")->trigger();  // removes it
    Settle();
    // With the image gone the white background colour counts again.
    EXPECT_EQ(Text(window, "rowMeasure", 1), "21.00:1");
}

// The expected picture, made by applying SimulateColorVision to the pixels. The image comes by
// value and scanLine detaches it, so the caller's copy stays as it was.
QImage Simulated(QImage image, ColorVision vision) {
    // One 32-bit value per pixel, which the cast below relies on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        SimulateColorVision(vision, std::span(row, static_cast<std::size_t>(image.width())));
    }
    return image;
}

TEST_F(ContrastWindowTest, TheSimulatedPreviewIsThePreviewAsTheChosenReaderSeesIt) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    auto* choice = Find<QComboBox>(window, "visionChoice");
    auto* seen = Find<QLabel>(window, "simulatedPreview");
    auto* preview = Find<TPreviewArea>(form.get(), "Panel2");
    QStringList names;
    for (int i = 0; i < choice->count(); ++i) {
        names << choice->itemText(i);
    }
    // The indexes set below rest on this order: 2 is Deuteranopia, 4 is Achromatopsia.
    EXPECT_EQ(names,
              (QStringList{"None", "Protanopia", "Deuteranopia", "Tritanopia", "Achromatopsia"}));

    auto expectSeenAs = [&](ColorVision vision) {
        // Grabs the preview at the time of the call, so Settle must come first when a slider has
        // moved.
        const QImage expected = Simulated(preview->grab().toImage(), vision);
        // QImage counts images of different formats as unequal, so the label's picture is brought
        // to the format of the expected one.
        EXPECT_EQ(seen->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected)
            << ColorVisionName(vision);
    };
    expectSeenAs(ColorVision::None);
    choice->setCurrentIndex(2);
    EXPECT_EQ(window->Vision(), ColorVision::Deuteranopia);
    // A red background, so that the simulation changes something.
    Slider("green_slider")->setValue(0);
    Slider("blue_slider")->setValue(0);
    Settle();
    expectSeenAs(ColorVision::Deuteranopia);
    choice->setCurrentIndex(4);
    expectSeenAs(ColorVision::Achromatopsia);
    // Makes sure the comparison above means something: if the simulation left these colours alone,
    // an unsimulated preview would pass as well.
    EXPECT_NE(Simulated(preview->grab().toImage(), ColorVision::Achromatopsia),
              preview->grab().toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ContrastWindowTest, DuringADragTheSimulatedPreviewCatchesUpWithTheLastStep) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    Find<QComboBox>(window, "visionChoice")->setCurrentIndex(4);
    auto* seen = Find<QLabel>(window, "simulatedPreview");
    auto* preview = Find<TPreviewArea>(form.get(), "Panel2");
    // Steps faster than the simulation is drawn: the rows follow each, the preview the last.
    for (int value = 0; value <= 40; value += 4) {
        Slider("red_slider")->setValue(value);
        Settle();
    }
    // 40 is 0x28. #28FFFF has luminance 0.7919, and 0.8419 / 0.05 = 16.838, cut to 16.83.
    EXPECT_EQ(Text(window, "rowMeasure", 1), "16.83:1");  // black on #28FFFF
    const auto shown = [&] {
        return seen->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) ==
               Simulated(preview->grab().toImage(), ColorVision::Achromatopsia);
    };
    // The simulated picture may arrive later than the rows, so it gets up to 50 waits of 10 ms;
    // the check after the loop decides.
    for (int i = 0; i < 50 && !shown(); ++i) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(shown());
}

TEST_F(ContrastWindowTest, StepsFasterThanAFrameEndOnTheLastStep) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    Settle();
    // Each step's own turn of the loop, with no time for a frame between them.
    for (int value = 0; value <= 0x28; value += 4) {
        Slider("red_slider")->setValue(value);
        // Not Settle, which would wait for the refresh: steps must arrive while one is still held
        // back, and the last of them must not be lost.
        QCoreApplication::processEvents();
    }
    Settle();
    EXPECT_EQ(Text(window, "rowMeasure", 1), "16.83:1");  // black on #28FFFF
}

TEST_F(ContrastWindowTest, HiddenItWaitsAndComesBackUpToDate) {
    TContrastWindow* window = OpenContrast();
    ASSERT_NE(window, nullptr);
    window->hide();
    Slider("red_slider")->setValue(0);
    Slider("green_slider")->setValue(0);
    Slider("blue_slider")->setValue(0);
    Settle();
    // The background is black by now, yet the row keeps the ratio for white.
    EXPECT_EQ(Text(window, "rowMeasure", 1), "21.00:1");  // no work while hidden
    Action("CheckContrast1")->trigger();
    EXPECT_TRUE(window->isVisible());
    // Read without Settle: the window has to be current the moment it is shown. Black on black
    // gives 1.00:1.
    EXPECT_EQ(Text(window, "rowMeasure", 1), "1.00:1");

    window->showMinimized();
    // The same item also restores a minimised window.
    Action("CheckContrast1")->trigger();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // Opened three times in this test, but the one window was reused.
    EXPECT_EQ(form->findChildren<TContrastWindow*>().size(), 1);
}

}  // namespace
