/*
 * Tests a file dialog wrapper first without a window, through its filter translation and through
 * canned answers given to its runner, and then over Qt's real dialog. FileName and FilterIndex
 * live on the wrapper and carry the outcome of one Execute into the next, which several tests rely
 * on. Execute blocks while the real dialog is up, so those tests arm timers beforehand and act
 * from inside its event loop.
 */
#include "ui/file_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/temp_files.h"

namespace {

TEST(FileDialog, FilterEntriesBecomeQtNameFilters) {
    TFileDialog images(TFileDialog::Kind::Open);
    // The filter is a flat list of description and pattern pairs split by bars, with semicolons
    // between patterns. Qt wants one string per entry with spaces between the patterns, so the six
    // parts here become three filters. The patterns already shown in a description are not
    // repeated.
    images.Filter =
        "All Files (*.bmp;*.gif)|*.bmp;*.gif|Compuserve gif (*.gif)|*.gif|Bitmap Files "
        "(*.bmp)|*.bmp";
    EXPECT_EQ(
        images.QtNameFilters(),
        QStringList({"All Files (*.bmp *.gif)", "Compuserve gif (*.gif)", "Bitmap Files (*.bmp)"}));

    TFileDialog scheme(TFileDialog::Kind::Save);
    scheme.Filter = "Tintorel File(*.tnr)|*.tnr";
    EXPECT_EQ(scheme.QtNameFilters(), QStringList({"Tintorel File(*.tnr)"}));
}

class FileDialogRun : public ::testing::Test {
protected:
    // The runner is static and so shared by all dialogs. Setting an empty one keeps a canned
    // answer from leaking into later tests, including those that need the real dialog.
    void TearDown() override { TFileDialog::SetRunner({}); }
    void Answer(bool accepted, const QString& name, int filter = 1) {
        // The answer is captured by value because the arguments are gone when Execute calls the
        // runner. The name and filter are noted on entry, so they show what the dialog was opened
        // with, not what it was answered.
        TFileDialog::SetRunner([=, this](const TFileDialog& d, QWidget*) {
            seenName = d.FileName;
            seenFilter = d.FilterIndex;
            return TFileDialog::Answer{accepted, name, filter};
        });
    }
    QString seenName;
    int seenFilter = 0;
};

TEST_F(FileDialogRun, ConfirmedNameAndFilterAreKeptForTheNextRun) {
    TFileDialog d(TFileDialog::Kind::Open);
    d.Filter = "A (*.a)|*.a|B (*.b)|*.b";
    Answer(true, "/tmp/missing.b", 2);
    ASSERT_TRUE(d.Execute(nullptr));
    EXPECT_EQ(d.FileName, "/tmp/missing.b");
    EXPECT_EQ(d.FilterIndex, 2);

    // The cancelled answer carries an empty name and filter 1, so a dialog that stored it
    // regardless would lose the name kept from the first run.
    Answer(false, "");
    EXPECT_FALSE(d.Execute(nullptr));
    EXPECT_EQ(seenName, "/tmp/missing.b");
    EXPECT_EQ(seenFilter, 2);
    EXPECT_EQ(d.FileName, "/tmp/missing.b");
}

TEST_F(FileDialogRun, SaveAddsTheDefaultExtensionOnlyWhenNoneWasTyped) {
    struct Case {
        const char* typed;
        const char* saved;
    };
    // Only the last path component counts: the dot in dir.d is no extension, so that name still
    // gains .tnr. The default is given as the pattern *.tnr, yet no asterisk ends up in the name.
    const Case cases[] = {
        {"/tmp/scheme", "/tmp/scheme.tnr"},
        {"/tmp/scheme.tnr", "/tmp/scheme.tnr"},
        {"/tmp/scheme.txt", "/tmp/scheme.txt"},
        {"/tmp/dir.d/scheme", "/tmp/dir.d/scheme.tnr"},
    };
    for (const auto& c : cases) {
        TFileDialog d(TFileDialog::Kind::Save);
        d.DefaultExt = "*.tnr";
        Answer(true, c.typed);
        ASSERT_TRUE(d.Execute(nullptr));
        EXPECT_EQ(d.FileName, c.saved) << c.typed;
    }
}

// Qt's real dialog, driven as a user would: `act` runs once the dialog is up.
class RealFileDialog : public ::testing::Test {
protected:
    // Looks every 10 ms for the active modal file dialog and hands it to the action once. Returns
    // what Execute returned, after the dialog has closed.
    bool Run(TFileDialog& d, std::function<void(QFileDialog&)> act) {
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || acted) {
                return;
            }
            // Marked and stopped before the action runs, because an action may wait in an event
            // loop of its own, where another tick could start it again.
            acted = true;
            poll.stop();
            act(*dialog);
        });
        poll.start();
        // A dialog that stays up fails the test instead of hanging it.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog is still up";
                dialog->reject();
            }
        });
        // Started before Execute, which does not return until the dialog closes. The timer is
        // local, so it cannot fire into a later run's dialog.
        giveUp.start(10000);
        const bool accepted = d.Execute(nullptr);
        // Catches an Execute that returned without a dialog ever being found, where the action's
        // own checks would have been skipped silently.
        EXPECT_TRUE(acted);
        return accepted;
    }
    static QLineEdit* NameEdit(QFileDialog& dialog) {
        // Found by the object name Qt gives the edit in its widget-based dialog; a native platform
        // dialog would have no such child.
        return dialog.findChild<QLineEdit*>("fileNameEdit");
    }
    static QAbstractButton* OpenButton(QFileDialog& dialog) {
        return dialog.findChild<QDialogButtonBox*>("buttonBox")->buttons().constFirst();
    }
    // The button follows the folder's listing, which Qt reads in a thread of its own.
    static void Type(QFileDialog& dialog, const QString& name) {
        // As a user types, with the focus in the name: Qt rewrites an unfocused name from the
        // list's selection, which its folder listing may change at any moment.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        NameEdit(dialog)->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return NameEdit(dialog)->hasFocus(); }));
        NameEdit(dialog)->clear();
        QTest::keyClicks(NameEdit(dialog), name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return OpenButton(dialog)->isEnabled(); }));
        QTest::keyClick(NameEdit(dialog), Qt::Key_Return);
    }
    static void PressOpen(QFileDialog& dialog) {
        // A click on a disabled button does nothing, and the dialog would then stay up until the
        // time limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return OpenButton(dialog)->isEnabled(); }));
        QTest::mouseClick(OpenButton(dialog), Qt::LeftButton);
    }
    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    const tintorel_test::TempDir dir_;
};

TEST_F(RealFileDialog, ANameWithADoubleQuoteIsTakenWhole) {
    const QString quoted = Q(dir_.Write("say \"hi\".gif", "GIF89a"));
    dir_.Write("hi", "");  // what Qt's reading of the quotes would make of the name
    TFileDialog d(TFileDialog::Kind::Open);
    d.Filter = "All Files (*.bmp;*.gif)|*.bmp;*.gif";

    // Only the folder matters here: it opens the dialog in the temporary directory, where the bare
    // name typed next is looked up.
    d.FileName = Q(dir_.File("other.gif"));
    ASSERT_TRUE(Run(d, [](QFileDialog& dialog) { Type(dialog, "say \"hi\".gif"); }));
    EXPECT_EQ(d.FileName, quoted) << d.FileName.toStdString();

    // Opened on that name again (the image dialog starts on the image in use) and confirmed.
    ASSERT_TRUE(Run(d, [](QFileDialog& dialog) { PressOpen(dialog); }));
    EXPECT_EQ(d.FileName, quoted);

    TFileDialog save(TFileDialog::Kind::Save);
    save.Filter = "Tintorel File(*.tnr)|*.tnr";
    save.DefaultExt = "*.tnr";
    save.FileName = Q(dir_.File("old.tnr"));
    ASSERT_TRUE(Run(save, [](QFileDialog& dialog) { Type(dialog, "a \"b\""); }));
    // The quotes do not count as an extension, so .tnr is still added after the closing one.
    EXPECT_EQ(save.FileName, Q(dir_.File("a \"b\".tnr")));
}

TEST_F(RealFileDialog, NothingReachesQtsSharedSettingsAndTheHistoryLastsTheRun) {
    const std::filesystem::path shared =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
        "/QtProject.conf";
    // Removed first, so that finding it later can only mean these runs wrote it.
    std::filesystem::remove(shared);
    const std::filesystem::path folder = dir_.Path() / "schemes";
    std::filesystem::create_directories(folder);
    TFileDialog d(TFileDialog::Kind::Open);
    d.Filter = "Tintorel Files(*.tnr)|*.tnr";
    d.FileName = Q((folder / "a.tnr").string());

    EXPECT_FALSE(Run(d, [](QFileDialog& dialog) { dialog.reject(); }));
    // Closed as confirmed, whatever the name: only what Qt writes on the way matters here.
    ASSERT_TRUE(Run(d, [](QFileDialog& dialog) {
        NameEdit(dialog)->setText("b.tnr");
        // QFileDialog makes done() protected while QDialog has it public, hence the cast. Calling
        // it directly skips the check for an existing file that a normal confirmation makes, and
        // b.tnr is never created.
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    }));
    EXPECT_FALSE(std::filesystem::exists(shared));

    // The second half starts with a settings file present, to show that it is neither rewritten
    // nor read: /nowhere would turn up in the history if it were loaded.
    const std::string before = "[FileDialog]\nhistory=/nowhere\nlastVisited=file:///nowhere\n";
    tintorel_test::WriteWholeFile(shared, before);
    QStringList history;
    EXPECT_FALSE(Run(d, [&](QFileDialog& dialog) {
        // Copied while the dialog is still up, since the reference is good only during the action.
        history = dialog.history();
        dialog.reject();
    }));
    EXPECT_EQ(tintorel_test::ReadWholeFile(shared), before);
    // The seeded file does not name this folder, so the entry must come from the program's own
    // memory.
    EXPECT_TRUE(history.contains(Q(folder.string()))) << history.join(' ').toStdString();
    EXPECT_FALSE(history.contains("/nowhere"));
}

}  // namespace
