#include "ui/file_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(FileDialog, FilterEntriesBecomeQtNameFilters) {
    TFileDialog images(TFileDialog::Kind::Open);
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
    void TearDown() override { TFileDialog::SetRunner({}); }
    void Answer(bool accepted, const QString& name, int filter = 1) {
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

}  // namespace
