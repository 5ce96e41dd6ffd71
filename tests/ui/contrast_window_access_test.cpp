// The Contrast window for a keyboard and a screen reader: its keys are its own (the main
// window's do nothing there, Escape and Ctrl+W close it; run on a real X server with a window
// manager), and its marks read on its own background.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "core/contrast.h"
#include "support/box_recorder.h"
#include "ui/contrast_window.h"
#include "ui/main_window.h"
#include "widgets/channel_slider.h"

namespace {

class ContrastWindowKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // Offscreen, a tool window never becomes the active window: its keys would be tried
        // on the main window.
        if (QGuiApplication::platformName() == "offscreen") {
            GTEST_SKIP() << "needs a window manager; run as ContrastWindowX11.KeysAreItsOwn";
        }
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.findChild<QAction*>("CheckContrast1")->trigger();
        window = form.findChild<TContrastWindow*>();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Activate());
    }
    // Qt counts a tool window active with its parent; the keys go where the focus window is.
    bool Activate() {
        window->activateWindow();
        return QTest::qWaitFor(
            [this] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    }

    tintorel_test::TBoxRecorder recorder;
    TForm1 form;
    TContrastWindow* window = nullptr;
};

TEST_F(ContrastWindowKeys, TheMainWindowsKeysDoNothingThere) {
    form.findChild<TRxSlider*>("red_slider")->setValue(100);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {Qt::Key_X, Qt::ControlModifier},       // Exit
        {Qt::Key_Comma, Qt::ControlModifier},   // darker
        {Qt::Key_Period, Qt::ControlModifier},  // lighter
        {Qt::Key_F1, Qt::NoModifier},
    };
    for (const Key& k : keys) {
        QTest::keyClick(window, k.key, k.modifiers);
        EXPECT_TRUE(form.isVisible()) << k.key;
        EXPECT_TRUE(window->isVisible()) << k.key;
        EXPECT_EQ(form.findChild<TRxSlider*>("red_slider")->value(), 100) << k.key;
    }
}

TEST_F(ContrastWindowKeys, EscapeAndCtrlWCloseIt) {
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    form.findChild<QAction*>("CheckContrast1")->trigger();
    ASSERT_TRUE(Activate());
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form.isVisible());
}

// The pass and fail marks reach 4.5:1 against the window's background, light or dark.
TEST(ContrastWindowMarks, ReadOnLightAndDarkPalettes) {
    tintorel_test::TBoxRecorder recorder;
    TForm1 form;
    form.findChild<QAction*>("CheckContrast1")->trigger();
    auto* window = form.findChild<TContrastWindow*>();
    ASSERT_NE(window, nullptr);
    // Links not underlined: the black links fail against the black text.
    window->findChild<QCheckBox*>("linksUnderlined")->setChecked(false);
    for (const QColor background : {QColor(0xEF, 0xEF, 0xEF), QColor(0x35, 0x35, 0x35)}) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, background);
        window->setPalette(palette);
        QCoreApplication::processEvents();
        int passes = 0;
        int fails = 0;
        for (QLabel* verdict :
             window->findChildren<QLabel*>(QRegularExpression("^row(Verdict|Large)"))) {
            const QString sheet = verdict->styleSheet();
            if (sheet.isEmpty()) {
                continue;  // a row that does not count has no mark
            }
            const QRegularExpressionMatch hex = QRegularExpression("#[0-9a-f]{6}").match(sheet);
            ASSERT_TRUE(hex.hasMatch()) << sheet.toStdString();
            const QColor mark(hex.captured());
            const Rgb a{static_cast<std::uint8_t>(mark.red()),
                        static_cast<std::uint8_t>(mark.green()),
                        static_cast<std::uint8_t>(mark.blue())};
            const Rgb b{static_cast<std::uint8_t>(background.red()),
                        static_cast<std::uint8_t>(background.green()),
                        static_cast<std::uint8_t>(background.blue())};
            EXPECT_GE(ContrastRatio(a, b), kTextAA)
                << verdict->text().toStdString() << " " << hex.captured().toStdString();
            (verdict->text().startsWith("\u2713") ? passes : fails) += 1;
        }
        EXPECT_GT(passes, 0);  // the start page has both
        EXPECT_GT(fails, 0);
    }
}

std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// It opens on the main window's work area, and stays on it when its rows grow. The window
// manager's frame counts: run on a real X server.
TEST(ContrastWindowPlace, OpensAndStaysInsideTheWorkArea) {
    if (QGuiApplication::platformName() == "offscreen") {
        GTEST_SKIP() << "needs a window manager; run as ContrastWindowX11.PlacedInsideTheWorkArea";
    }
    tintorel_test::TBoxRecorder recorder;
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.findChild<QAction*>("CheckContrast1")->trigger();
    auto* window = form.findChild<TContrastWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect work = form.screen()->availableGeometry();
    // Wholly inside where it fits; a window larger than the area keeps its corner on it.
    const auto inside = [&work](const QRect& r) {
        return r.left() >= work.left() && r.top() >= work.top() &&
               (r.width() > work.width() || r.right() <= work.right()) &&
               (r.height() > work.height() || r.bottom() <= work.bottom());
    };
    EXPECT_TRUE(inside(window->frameGeometry())) << Describe(window->frameGeometry());
    // Links not underlined: the rows against the text fail and show their suggestions.
    const QSize before = window->size();
    window->findChild<QCheckBox*>("linksUnderlined")->setChecked(false);
    // The window manager moves it in its own time.
    (void)QTest::qWaitFor(
        [&] { return window->size() != before && inside(window->frameGeometry()); });
    EXPECT_NE(window->size(), before);
    EXPECT_TRUE(inside(window->frameGeometry())) << Describe(window->frameGeometry());
}

// A reader hears each result with its pair and its column: "Text on background", "Ratio",
// "1.00 to 1"; a verdict that changes changes its cell's name.
TEST(ContrastWindowTable, ReadsEachPairAsARow) {
    tintorel_test::TBoxRecorder recorder;
    TForm1 form;
    form.findChild<QAction*>("CheckContrast1")->trigger();
    auto* window = form.findChild<TContrastWindow*>();
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    EXPECT_EQ(iface->role(), QAccessible::Window);
    EXPECT_EQ(iface->text(QAccessible::Name), "Contrast");

    QAccessibleInterface* table =
        QAccessible::queryAccessibleInterface(window->findChild<QWidget*>("contrastTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* grid = table->tableInterface();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->columnCount(), 6);
    const auto cell = [&](int row, int column) {
        QAccessibleInterface* c = grid->cellAt(row, column);
        return c != nullptr ? c->text(QAccessible::Name).toStdString() : std::string("(none)");
    };
    const auto header = [](const QList<QAccessibleInterface*>& headers) {
        return headers.size() == 1 ? headers.front()->text(QAccessible::Name).toStdString()
                                   : std::string("(not one)");
    };
    QAccessibleTableCellInterface* first = grid->cellAt(0, 0)->tableCellInterface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(header(first->rowHeaderCells()), "Text on background");
    EXPECT_EQ(header(first->columnHeaderCells()), "Ratio");
    EXPECT_EQ(header(grid->cellAt(0, 5)->tableCellInterface()->columnHeaderCells()),
              "Nearest passing colour");
    EXPECT_EQ(cell(0, 0), "21.00 to 1");
    EXPECT_EQ(cell(0, 1), "AA pass, AAA pass");
    EXPECT_EQ(grid->cellAt(0, 4)->role(), QAccessible::Button);

    // Grey text on the white background: 4.48:1 fails AA.
    form.findChild<QAction*>("TextColorcheck")->trigger();
    for (const char* slider : {"red_slider", "green_slider", "blue_slider"}) {
        form.findChild<TRxSlider*>(slider)->setValue(0x77);
    }
    QCoreApplication::processEvents();
    while (window->RefreshDue()) {
        QTest::qWait(2);  // a frame later
    }
    EXPECT_EQ(cell(0, 0), "4.47 to 1");
    EXPECT_EQ(cell(0, 1), "AA fail, AAA fail");
    EXPECT_TRUE(grid->cellAt(0, 4)->text(QAccessible::Name).startsWith("Use #"));
}

}  // namespace
