/*
 * Tests that TColorDialog takes over a colour and custom colours on OK, drops them on Cancel, and
 * keeps Qt's shared settings file out of both. The first tests install a runner, a callback that
 * receives the prepared QColorDialog and returns the user's answer, so no event loop runs.
 * RealColorPicker installs none and works the real dialog from a timer that fires while Execute
 * blocks. Qt's custom colour slots belong to the whole process, so the tests compare them with the
 * dialog's own list.
 */
#include "ui/color_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <vector>

namespace {

// Packs red into the low byte and blue into the third, the order TColorDialog uses: QColor(0, 128,
// 255) gives 0xFF8000. Alpha is dropped.
std::uint32_t ColorValue(const QColor& c) {
    return static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
}

std::vector<std::uint32_t> QtCustomColors() {
    std::vector<std::uint32_t> colors;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        colors.push_back(ColorValue(QColorDialog::customColor(i)));
    }
    return colors;
}

// Compared whole with QtCustomColors(), so its length has to equal QColorDialog::customCount().
const std::vector<std::uint32_t> kNoCustomColors(16, TColorDialog::kUndefinedCustomColor);

class ColorPicker : public ::testing::Test {
protected:
    // The runner is static and the tests' lambdas capture locals by reference; left installed, it
    // would be called after those locals are gone, and would replace the real picker in
    // RealColorPicker.
    void TearDown() override { TColorDialog::SetRunner({}); }
    TColorDialog dlg;
};

TEST_F(ColorPicker, OpensOnTheColourLastConfirmedAsQtsOwnModalPicker) {
    struct Step {
        std::uint32_t opensOn;
        std::uint32_t chosen;
        bool ok;
        std::uint32_t colorAfter;
    };
    // Each row opens on the colorAfter of the row before. The second chooses 0x00FF00 but cancels,
    // so the third opens on 0xFF8000 again.
    const Step steps[] = {
        {0x000000, 0xFF8000, true, 0xFF8000},  // black at first, whatever the sliders hold
        {0xFF8000, 0x00FF00, false, 0xFF8000},
        {0xFF8000, 0x0000FF, true, 0x0000FF},
        {0x0000FF, 0x0000FF, false, 0x0000FF},
    };
    QWidget owner;
    for (const Step& s : steps) {
        // No packed colour has its top byte set, so this value shows up as a mismatch if the
        // runner is not called.
        std::uint32_t seen = 0xDEADBEEF;
        TColorDialog::SetRunner([&](QColorDialog& picker) {
            seen = ColorValue(picker.currentColor());
            EXPECT_EQ(picker.options(), QColorDialog::DontUseNativeDialog);
            EXPECT_EQ(picker.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(picker.parentWidget(), &owner);
            // Undoes ColorValue: 0xFF8000 becomes red 0x00, green 0x80, blue 0xFF.
            picker.setCurrentColor(QColor(s.chosen & 0xFF, (s.chosen >> 8) & 0xFF, s.chosen >> 16));
            return s.ok;
        });
        EXPECT_EQ(dlg.Execute(&owner), s.ok);
        EXPECT_EQ(seen, s.opensOn);
        EXPECT_EQ(dlg.Color, s.colorAfter);
    }
}

TEST_F(ColorPicker, CustomColoursStayAfterOkAndAreDroppedOnCancel) {
    struct Step {
        std::vector<std::uint32_t> opensWith;
        int slot;  // the slot the user defines
        std::uint32_t defined;
        bool ok;
    };
    // The list expected after every step: the first is confirmed and fills slot 0, the two later
    // ones are cancelled and must leave no trace.
    std::vector<std::uint32_t> afterFirst = kNoCustomColors;
    afterFirst[0] = 0x0000FF;
    const Step steps[] = {
        {kNoCustomColors, 0, 0x0000FF, true},
        {afterFirst, 1, 0x00FF00, false},
        {afterFirst, 2, 0xFF0000, false},
    };
    for (const Step& s : steps) {
        std::vector<std::uint32_t> seen;
        TColorDialog::SetRunner([&](QColorDialog&) {
            seen = QtCustomColors();
            // As the picker's "Add to Custom Colors" does: at once, into Qt's shared slots.
            QColorDialog::setCustomColor(
                s.slot, QColor(s.defined & 0xFF, (s.defined >> 8) & 0xFF, s.defined >> 16));
            return s.ok;
        });
        dlg.Execute(nullptr);
        EXPECT_EQ(seen, s.opensWith);
        EXPECT_EQ(std::vector(dlg.CustomColors.begin(), dlg.CustomColors.end()), afterFirst);
    }
    // After a cancelled run Qt's slots have to be put back too, not just the dialog's own list.
    EXPECT_EQ(QtCustomColors(), afterFirst);

    // A new run starts with none, whatever Qt's slots hold.
    TColorDialog next;
    std::vector<std::uint32_t> seen;
    TColorDialog::SetRunner([&](QColorDialog&) {
        seen = QtCustomColors();
        return false;
    });
    next.Execute(nullptr);
    EXPECT_EQ(seen, kNoCustomColors);
}

// The real picker, driven from inside its own event loop.
class RealColorPicker : public ColorPicker {
protected:
    void SetUp() override {
        // Only a configuration folder the build set up for this test may be written.
        const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        // cleanPath resolves ".." first, so a path that merely starts with the build folder and
        // then climbs out of it does not pass.
        if (home.isEmpty() || !QDir::cleanPath(home).startsWith(TINTOREL_TEST_BINARY_DIR)) {
            GTEST_SKIP() << "XDG_CONFIG_HOME is not a test folder inside "
                         << TINTOREL_TEST_BINARY_DIR;
        }
        ASSERT_TRUE(QDir().mkpath(home));
        shared.setFileName(home + "/QtProject.conf");
        // Another program's custom colour, which ours must neither show nor overwrite.
        ASSERT_TRUE(shared.open(QIODevice::WriteOnly | QIODevice::Truncate));
        shared.write("[Qt]\ncustomColors\\0=4278255360\n");
        shared.close();
        // Read back after close(), when the text has reached the disk; the test compares the file
        // with this at its end.
        sharedText = ReadShared();
    }
    // Uses the same QFile as SetUp, so it must be closed on entry and is closed again on return.
    // An unreadable file gives empty bytes, which differ from sharedText.
    QByteArray ReadShared() {
        if (!shared.open(QIODevice::ReadOnly)) {
            return {};
        }
        QByteArray text = shared.readAll();
        shared.close();
        return text;
    }
    // Runs Execute while `user` plays the user in the open picker.
    bool Run(const std::function<void(QColorDialog&)>& user) {
        // A zero timer set before Execute fires in the event loop that Execute runs, when the
        // picker is already the active modal widget. Capturing `user` by reference works because
        // Run is still on the stack then.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (picker == nullptr) {
                ADD_FAILURE() << "no modal picker";
                return;
            }
            user(*picker);
        });
        // Should a step fail, close the picker rather than hang.
        QTimer watchdog;
        // The timer is a local, so it stops when Run returns and cannot hit the picker of a later
        // run.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "picker still open";
                picker->reject();
            }
        });
        watchdog.start(10000);
        return dlg.Execute(nullptr);
    }
    static void AddCustom(QColorDialog& picker, const QColor& color) {
        // The button stores the current colour, so the colour has to be set before the click. The
        // button is found by its caption, which must contain "Custom".
        picker.setCurrentColor(color);
        for (QPushButton* b : picker.findChildren<QPushButton*>()) {
            if (b->text().contains("Custom")) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no Add to Custom Colors button";
    }
    static void Press(QColorDialog& picker, QDialogButtonBox::StandardButton which) {
        picker.findChild<QDialogButtonBox*>()->button(which)->click();
    }
    QFile shared;
    QByteArray sharedText;
};

// The confirmed run must store its colour in the dialog alone; the cancelled run's QColor(1, 2,
// 3), packed as 0x030201, must be found neither there nor in Qt's slots.
TEST_F(RealColorPicker, KeepsTheSharedSettingsFileOutBothWays) {
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(Run([&](QColorDialog& picker) {
        seen = QtCustomColors();
        AddCustom(picker, QColor(0, 128, 255));
        Press(picker, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(seen, kNoCustomColors);
    EXPECT_EQ(dlg.Color, 0xFF8000u);
    EXPECT_EQ(dlg.CustomColors[0], 0xFF8000u);

    EXPECT_FALSE(Run([&](QColorDialog& picker) {
        AddCustom(picker, QColor(1, 2, 3));
        Press(picker, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(dlg.Color, 0xFF8000u);
    EXPECT_EQ(std::count(dlg.CustomColors.begin(), dlg.CustomColors.end(), 0x030201u), 0);
    EXPECT_EQ(QtCustomColors(), std::vector(dlg.CustomColors.begin(), dlg.CustomColors.end()));

    // Byte for byte the file SetUp wrote: neither the confirmed nor the cancelled custom colour
    // reached it.
    EXPECT_EQ(ReadShared().toStdString(), sharedText.toStdString());
    // Settings of the rest of the program go where they went before.
    EXPECT_EQ(QSettings(QSettings::UserScope, "QtProject").fileName(), shared.fileName());
}

}  // namespace
