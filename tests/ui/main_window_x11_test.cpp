// The main window and its dialogs under a real X server and window manager
// (run_with_window_manager.sh): the keyboard focus through clicks, dialogs minimised and
// brought back, the About box centred by its frame, and the first run on a scaled screen.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "shell/about_box.h"
#include "support/scoped_env.h"
#include "support/temp_files.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/main_window.h"
#include "ui/preview_area.h"

namespace {

// Upper limit for each wait below. The waits return as soon as their condition holds, so a larger
// value costs time only when something fails.
constexpr int kPatienceMs = 5000;

// The window is built in SetUp and not as a member initialiser, so on another platform the skip
// comes before any TForm1 exists and `form` stays null.
class MainWindowX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs X11 and a window manager: run through "
                            "run_with_window_manager.sh (Xvfb and openbox)";
        }
        form = std::make_unique<TForm1>();
    }
    void ShowForm() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
    // Goes to whichever widget has the focus at that moment, so a test that uses it checks the
    // focus as well as the key.
    static void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    static bool BackNormalAndActive(QWidget* window) {
        return QTest::qWaitFor(
            [window] {
                return window->isVisible() && !window->isMinimized() && window->isActiveWindow();
            },
            kPatienceMs);
    }
    static void Minimise(QWidget* window) {
        window->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->isMinimized(); }, kPatienceMs));
        // The minimised state can be set before the window has left the screen, so the helper also
        // waits for the exposure to end.
        ASSERT_TRUE(QTest::qWaitFor([window] { return !window->windowHandle()->isExposed(); },
                                    kPatienceMs));
    }

    // A first run: no settings file.
    const tintorel_test::TempDir config_;
    // Reads `config_`, so it must stay declared after it. Both exist before SetUp builds the form,
    // and `form`, declared last, is destroyed before either.
    const tintorel_test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.Path().string()};
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowX11, ASampleClickLeavesTheSliderFocusedForTheNextKey) {
    ShowForm();
    Key(Qt::Key_Home);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Home);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Home);
    const auto* tag = form->findChild<QPlainTextEdit*>("bodytag");
    EXPECT_TRUE(tag->toPlainText().contains("BGCOLOR=\"#000000\""));
    QLabel* visited = form->findChild<TPreviewArea*>("Panel2")->Label11();
    // Two pixels short of the end of "Visited " puts the click in the space between the words.
    const int gap = visited->fontMetrics().horizontalAdvance("Visited ") - 2;
    QTest::mouseClick(visited, Qt::LeftButton, {}, QPoint(gap, visited->height() / 2));
    // The expected #FF0000 means that this key reached the red slider and that the sliders now act
    // on the visited link, not on the background.
    Key(Qt::Key_End);
    EXPECT_TRUE(tag->toPlainText().contains("VLINK=\"#FF0000\""))
        << tag->toPlainText().toStdString();
}

TEST_F(MainWindowX11, MinimisedDialogsComeBackNormalRaisedAndActive) {
    TForm3 enterRgb;
    TAboutBox about([] { return QPixmap(); }, form.get());
    form->SetEnterRgbDialog(&enterRgb);
    form->SetAboutBox(&about);
    ShowForm();

    form->SpeedButton5Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&enterRgb, kPatienceMs));
    Minimise(&enterRgb);
    form->activateWindow();
    form->SpeedButton5Click();
    EXPECT_TRUE(BackNormalAndActive(&enterRgb));
    enterRgb.Button2Click();

    form->About1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, kPatienceMs));
    Minimise(&about);
    form->About1Click();
    EXPECT_TRUE(BackNormalAndActive(&about));
}

// The frame is known once the window manager has put it around the window; until then Qt may
// report a frame still being worked out, smaller than the window itself.
bool Framed(const QWidget& window) {
    // Both conditions count: a frame equal to the window means none has been added, and one that
    // does not contain it is still provisional. If no frame ever appears, this gives false after
    // the full wait.
    return QTest::qWaitFor(
        [&] {
            const QRect frame = window.frameGeometry();
            return frame != window.geometry() && frame.contains(window.geometry());
        },
        kPatienceMs);
}

TEST_F(MainWindowX11, TheAboutBoxIsCentredByItsFrame) {
    TAboutBox about([] { return QPixmap(); }, form.get());
    about.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, kPatienceMs));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(Framed(about));
    const QRect outer = about.frameGeometry();
    // One pixel of tolerance covers the rounding of an odd remainder: 1280 less a frame of 235
    // leaves 1045, whose half is 522 in integers.
    EXPECT_NEAR(outer.left(), (screen.width() - outer.width()) / 2, 1);
    EXPECT_NEAR(outer.top(), (screen.height() - outer.height()) / 2, 1);
    EXPECT_EQ(about.size(), QSize(233, 171));
}

// Registered a second time with QT_SCALE_FACTOR=2 on a 1280 by 800 screen.
TEST_F(MainWindowX11, HiDpiFirstRunKeepsTheWholeWindowOnTheWorkArea) {
    ShowForm();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(Framed(*form));
    EXPECT_TRUE(work.contains(form->frameGeometry()))
        << "work area " << work.width() << "x" << work.height() << ", window at "
        << form->frameGeometry().left() << "," << form->frameGeometry().top() << " "
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    // At scale 2 a 1280 by 800 screen measures 640 by 400 in Qt's units, while this rectangle
    // reaches 768 across and 428 down, so there only the containment above is checked.
    if (work.contains(QRect(194, 112, 574, 316))) {
        EXPECT_EQ(form->frameGeometry(), QRect(194, 112, 574, 316));
    }
}

}  // namespace
