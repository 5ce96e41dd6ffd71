/*
 * Runs real Qt windows through saving and restoring their place in an ini file, then checks the
 * record's parsing and geometry rules without a window. In a typical case settings are written,
 * showing the form places it, and closing it writes the section "other" and then "Placement". A
 * component whose close did not save writes when the form is destroyed, in the opposite order and
 * with Visible=1. Stored edges count from the work area's corner, hence the shifts by WorkOrigin
 * in the comparisons. Injected write faults outlast the form and must be cleared after use.
 */
#include "placement/form_placement.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "desktop/window_frame.h"
#include "files/atomic_file.h"
#include "placement/placement_test_form.h"
#include "profile/private_profile.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

// GoogleTest finds this through the namespace of QRect, the global one. Inside the unnamed
// namespace below it would not be found, and a failed comparison would not print the rectangle
// this way.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

using TestForm = PlacementTestForm;

// The suffix of the sized keys, such as "(1024x768)". It comes from the full screen, not from the
// work area that the positions count from.
std::string ScreenSize() {
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

// The record as this platform writes it for an outer rectangle in work-area pixels.
std::string Record(const char* section, const char* showCmd, const char* normPos,
                   const char* visible, const char* flags = "0") {
    // The tests compare whole sections as text, so the order of the keys matters as much as their
    // values: each sized key stands before its plain twin and holds the same four numbers.
    const std::string size = ScreenSize();
    return std::string("[") + section + "]\nFlags=" + flags + "\nShowCmd=" + showCmd +
           "\nMinMaxPos" + size + "=-1,-1,-1,-1\nMinMaxPos=-1,-1,-1,-1\nNormPos" + size + "=" +
           normPos + "\nNormPos=" + normPos + "\nVisible=" + visible + "\n";
}

// One section's lines, without the blank line that parts it from the next.
std::string SectionText(const std::string& content, const std::string& name) {
    // An absent section gives an empty string, which is how a test sees that a component wrote
    // nothing.
    const auto start = content.find("[" + name + "]");
    if (start == std::string::npos) {
        return {};
    }
    // The match is the newline just before the next header. Adding 1 keeps that newline in the
    // text; with a blank line between the sections the text then ends in two, and the loop takes
    // one off.
    const auto end = content.find("\n[", start);
    std::string text = content.substr(start, end == std::string::npos ? end : end + 1 - start);
    while (text.ends_with("\n\n")) {
        text.pop_back();
    }
    return text;
}

// Added to a stored position it gives screen pixels; taken from a window's position it gives what
// the file holds.
QPoint WorkOrigin() {
    return QGuiApplication::primaryScreen()->availableGeometry().topLeft();
}

// 194,112,768,428 where the work area begins at the screen's top-left corner.
std::string LayoutNormPos() {
    // The edges are left, top, right and bottom of the 574 x 316 layout: 194 + 574 = 768 and 112 +
    // 316 = 428. With a panel of 30 pixels along the top, the second and fourth become 82 and 398.
    const QPoint o = WorkOrigin();
    return std::to_string(194 - o.x()) + "," + std::to_string(112 - o.y()) + "," +
           std::to_string(768 - o.x()) + "," + std::to_string(428 - o.y());
}

// Gives each test its own folder and ini file, and a list that collects the error messages. A form
// keeps a pointer to that list, so it must be gone before the fixture is; as a local of the test
// body it is.
class FormPlacementTest : public ::testing::Test {
protected:
    // The faults are not part of the fixture, so one left set would make the writes of a later
    // test in the same process fail.
    void TearDown() override { SetAtomicWriteFaultsForTesting({}); }
    std::unique_ptr<TestForm> ShownForm() {
        auto form = std::make_unique<TestForm>(ini_, &errors_);
        form->show();
        // Lets the events queued by the show arrive before a test looks at the geometry or state.
        QCoreApplication::processEvents();
        return form;
    }
    // A saved record with the given keys in both sections, "other" deciding.
    void WriteSettings(const std::string& keys) {
        // The keys must end with a newline, or the header of "other" would run on from the last
        // value.
        WriteWholeFile(ini_, "[Placement]\n" + keys + "[other]\n" + keys);
    }
    std::string Value(const std::string& section, const std::string& key) const {
        // The default tells a key that is not there from one with an empty value.
        return GetPrivateProfileString(section, key, "(none)", ini_);
    }
    // Members are initialised in the order of declaration, so the folder has to come before the
    // path made from it.
    const TempDir temp_;
    const std::string ini_ = temp_.File("Tintorel.ini");
    std::vector<std::string> errors_;
};

TEST_F(FormPlacementTest, FirstRunOpensAtTheLayoutAndWritesBothSectionsOnClose) {
    auto form = ShownForm();
    EXPECT_EQ(OuterNormalGeometry(form.get()), QRect(QPoint(194, 112), QSize(574, 316)));
    EXPECT_FALSE(form->isMaximized());
    EXPECT_TRUE(form->close());

    const std::string normPos = LayoutNormPos();
    // The close writes "other" first, which puts it at the top of a new file, with a blank line
    // before "Placement".
    const std::string expected = Record("other", "1", normPos.c_str(), "0") + "\n" +
                                 Record("Placement", "1", normPos.c_str(), "0");
    EXPECT_EQ(ReadWholeFile(ini_), expected);

    form.reset();  // both saved marks are set: destruction writes nothing more
    EXPECT_EQ(ReadWholeFile(ini_), expected);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(FormPlacementTest, AFormNeverShownWritesNothing) {
    {
        // The inner scope ends the form before the file is looked for, so the check covers the
        // close and the destruction.
        TestForm form(ini_, &errors_);
        EXPECT_TRUE(form.close());
    }
    EXPECT_FALSE(fs::exists(ini_));
}

TEST_F(FormPlacementTest, DestructionWritesVisibleOneWhenTheCloseDidNotWrite) {
    { auto form = ShownForm(); }  // destroyed without a close, as at a program end that skipped it
    const std::string content = ReadWholeFile(ini_);
    EXPECT_NE(content.find("[Placement]\nFlags=0"), std::string::npos);
    // A close records Visible=0 and a destruction Visible=1, so no 0 may appear in either section
    // here.
    EXPECT_EQ(content.find("Visible=0"), std::string::npos);
    // "Placement" is written first at destruction.
    EXPECT_LT(content.find("[Placement]"), content.find("[other]"));
    EXPECT_NE(content.find("[other]"), std::string::npos);
    EXPECT_NE(content.find("Visible=1"), std::string::npos);
}

TEST_F(FormPlacementTest, RestoresTheRectangleForThisScreenSizeOrThePlainOne) {
    struct Case {
        const char* name;
        std::string keys;
        QRect expected;  // outer, in work-area pixels
    };
    const std::string size = ScreenSize();
    // The four words are left, top, right and bottom: 10,20,410,320 is 400 wide and 300 high. A
    // word that is missing or unreadable keeps the edge of the layout 194,112,768,428, so "50"
    // alone gives a width of 768 - 50 = 718, and "10,abc,410" keeps the height of 428 - 112 = 316.
    const Case cases[] = {
        {"plain keys only", "NormPos=10,20,410,320\n", QRect(10, 20, 400, 300)},
        {"this size wins", "NormPos" + size + "=30,40,330,240\nNormPos=10,20,410,320\n",
         QRect(30, 40, 300, 200)},
        {"empty sized value falls back", "NormPos" + size + "=\nNormPos=10,20,410,320\n",
         QRect(10, 20, 400, 300)},
        {"another size is ignored", "NormPos(1x1)=30,40,330,240\nNormPos=10,20,410,320\n",
         QRect(10, 20, 400, 300)},
        {"spaces for commas", "NormPos=10 20  410 ,320\n", QRect(10, 20, 400, 300)},
        {"non-numeric words keep the form's", "NormPos=10,abc,410\n", QRect(10, 112, 400, 316)},
        {"missing words keep the form's", "NormPos=50\n", QRect(50, 112, 718, 316)},
        {"right not above left is not applied", "NormPos=500,20,400,320\n",
         QRect(194, 112, 574, 316)},
        {"MinMaxPos alone keeps the rectangle", "MinMaxPos=1,2,3,4\n", QRect(194, 112, 574, 316)},
        {"case of the keys", "normpos=10,20,410,320\n", QRect(10, 20, 400, 300)},
    };
    for (const auto& c : cases) {
        WriteSettings(c.keys);
        // Each case needs a new form, since a form is placed only at its first show.
        auto form = ShownForm();
        EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), c.expected) << c.name;
        // Restored tells that the restoring was done, not that a rectangle was applied: it is
        // expected even where the saved one is refused.
        EXPECT_TRUE(form->Placement().Restored() && form->Storage().Restored()) << c.name;
    }
}

TEST_F(FormPlacementTest, OtherDecidesWhereTheSectionsDiffer) {
    WriteWholeFile(
        ini_, "[other]\nNormPos=30,40,330,240\n[Placement]\nNormPos=10,20,410,320\nShowCmd=3\n");
    auto form = ShownForm();
    EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), QRect(30, 40, 300, 200));
    EXPECT_FALSE(form->isMaximized());  // "other" has no ShowCmd: normal
}

TEST_F(FormPlacementTest, ShowCmdChoosesTheStartState) {
    struct Case {
        const char* showCmd;
        bool maximized;
        bool minimized;
    };
    // Only 3 maximises and only 2, 6 and 7 minimise. Other numbers and unreadable text open the
    // window normally, and hexadecimal or a leading plus is read as the number it stands for.
    const Case cases[] = {
        {"0", false, false}, {"1", false, false}, {"4", false, false},  {"5", false, false},
        {"8", false, false}, {"9", false, false}, {"-3", false, false}, {"10", false, false},
        {"x", false, false}, {"", false, false},  {"3", true, false},   {"0x3", true, false},
        {"2", false, true},  {"6", false, true},  {"7", false, true},   {"0X7", false, true},
        {"+3", true, false}, {"+2", false, true},
    };
    for (const auto& c : cases) {
        WriteSettings("ShowCmd=" + std::string(c.showCmd) + "\nNormPos=10,20,410,320\n");
        auto form = ShownForm();
        QCoreApplication::processEvents();  // the minimising comes after the show
        EXPECT_EQ(form->isMaximized(), c.maximized) << c.showCmd;
        EXPECT_EQ(form->isMinimized(), c.minimized) << c.showCmd;
        // Whatever the state, the normal rectangle is the saved one.
        EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()),
                  QRect(10, 20, 400, 300))
            << c.showCmd;
    }
}

TEST_F(FormPlacementTest, TheShowStateAtCloseIsWrittenWithTheNormalRectangle) {
    struct Case {
        const char* name;
        void (QWidget::*show)();
        const char* showCmd;
    };
    const Case cases[] = {
        {"normal", &QWidget::showNormal, "1"},
        {"maximised", &QWidget::showMaximized, "3"},
        {"minimised", &QWidget::showMinimized, "2"},
    };
    for (const Case& c : cases) {
        // The record names no ShowCmd, so the form opens normally and only the member function of
        // the case sets the state that is saved.
        WriteSettings("NormPos=10,20,410,320\n");
        {
            auto form = ShownForm();
            (form.get()->*c.show)();
            QCoreApplication::processEvents();
            EXPECT_TRUE(form->close());
        }
        for (const char* section : {"other", "Placement"}) {
            EXPECT_EQ(Value(section, "ShowCmd"), c.showCmd) << c.name << " " << section;
            EXPECT_EQ(Value(section, "Flags"), "0") << c.name << " " << section;
            // The rectangle must come from the normal geometry: taken from the window as it
            // stands, a maximised close would save the size of the screen and lose the place to
            // return to.
            EXPECT_EQ(Value(section, "NormPos"), "10,20,410,320") << c.name << " " << section;
            EXPECT_EQ(Value(section, "NormPos" + ScreenSize()), "10,20,410,320")
                << c.name << " " << section;
        }
    }
}

TEST_F(FormPlacementTest, AMaximisedCloseReopensMaximisedAndRestoresToTheSavedRectangle) {
    WriteSettings("NormPos=10,20,410,320\nShowCmd=3\n");
    auto form = ShownForm();
    EXPECT_TRUE(form->isMaximized());
    // Leaving the maximised state makes the window take its normal rectangle, so the check sees
    // where it really goes and not just what was remembered.
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), QRect(10, 20, 400, 300));
}

TEST_F(FormPlacementTest, OnlyTheFirstShowPlacesTheWindow) {
    WriteSettings("NormPos=10,20,410,320\n");
    auto form = ShownForm();
    // Both the rectangle and the state differ from the first record, so a second restoring would
    // show in one check or the other.
    WriteSettings("NormPos=30,40,330,240\nShowCmd=3\n");
    form->hide();
    form->show();  // as when a minimised window comes back
    QCoreApplication::processEvents();
    EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), QRect(10, 20, 400, 300));
    EXPECT_FALSE(form->isMaximized());
}

TEST_F(FormPlacementTest, ARectangleOffEveryScreenComesOntoThePrimaryWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        std::string normPos;
        QSize size;
    };
    // The first two keep their 400 x 300 size and only have to move. The third asks for 29000 -
    // 9000 = 20000 pixels each way and has to shrink to the work area as well.
    const Case cases[] = {
        {"far right and below", "5000,5000,5400,5300", QSize(400, 300)},
        {"far left and above", "-5000,-5000,-4600,-4700", QSize(400, 300)},
        {"larger than the work area", "9000,10,29000,20010", QSize(work.width(), work.height())},
    };
    for (const auto& c : cases) {
        WriteSettings("NormPos=" + c.normPos + "\n");
        auto form = ShownForm();
        // Where exactly is the rule's business (see below); the offscreen platform nudges a
        // window at the very edge inwards by its frame.
        const QRect outer = OuterNormalGeometry(form.get());
        EXPECT_TRUE(work.intersects(outer)) << c.name;
        EXPECT_EQ(outer.size(), c.size) << c.name;
    }
}

TEST_F(FormPlacementTest, ARectanglePartlyOnScreenStaysWhereItWas) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Only a corner of 100 x 50 pixels lies within the work area, and that is enough for the
    // window not to be moved.
    const QRect partly(work.width() - 100, work.height() - 50, 400, 300);
    // The far edges are written as left + 400 and top + 300 because QRect::right() and bottom()
    // give the last pixel inside, one less than the edge that the record holds.
    WriteSettings("NormPos=" + std::to_string(partly.left()) + "," + std::to_string(partly.top()) +
                  "," + std::to_string(partly.left() + 400) + "," +
                  std::to_string(partly.top() + 300) + "\n");
    auto form = ShownForm();
    EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), partly);
}

TEST_F(FormPlacementTest, AnUnwritableFileIsReportedByEachComponentAndRetriedAtDestruction) {
    // Denied permissions would not stop root, but a file cannot be renamed over a folder whoever
    // asks.
    fs::create_directory(ini_);  // a folder where the file should be stops root too
    {
        auto form = ShownForm();
        EXPECT_TRUE(form->close());  // the close goes on
        // A failed first component does not keep the second from trying: both report, in the order
        // of a close.
        EXPECT_EQ(errors_,
                  (std::vector<std::string>{"other: Unable to write to Tintorel.ini",
                                            "Placement: Unable to write to Tintorel.ini"}));
        EXPECT_FALSE(form->Storage().Saved());
        EXPECT_FALSE(form->Placement().Saved());
        // Cleared so that the list after the scope holds only what the destruction reports.
        errors_.clear();
    }
    EXPECT_EQ(errors_, (std::vector<std::string>{"Placement: Unable to write to Tintorel.ini",
                                                 "other: Unable to write to Tintorel.ini"}));
}

// Alt+F4 under openbox delivers a second close before the form is gone: it asks nothing again,
// so each box shows once at the close and once at the destruction.
TEST_F(FormPlacementTest, ASecondCloseBeforeTheFormIsGoneWritesNothingMore) {
    fs::create_directory(ini_);
    {
        auto form = ShownForm();
        for (int i = 0; i < 2; ++i) {
            // Sending the event directly leaves the form visible, as it is when a second close
            // request arrives early; close() would hide it the first time.
            QCloseEvent close;
            QCoreApplication::sendEvent(form.get(), &close);
        }
        // Two closes and two components would make four messages if the second close tried again.
        EXPECT_EQ(errors_.size(), 2u);
        errors_.clear();
        // A new showing asks again.
        form->hide();
        // Being shown again ends the closed state, so the next close event makes both components
        // try once more.
        form->show();
        QCloseEvent close;
        QCoreApplication::sendEvent(form.get(), &close);
        EXPECT_EQ(errors_.size(), 2u);
        errors_.clear();
    }
    EXPECT_EQ(errors_.size(), 2u);
}

TEST_F(FormPlacementTest, AFailedRewriteWritesNoKeyOfItsRecord) {
    // Values that no save here produces, so a key left over from this record would be noticed.
    // ShowCmd=9 still opens the window normally.
    WriteWholeFile(ini_, "[other]\nFlags=7\nShowCmd=9\n");
    auto form = ShownForm();
    // One write passes and the following ones fail at the rename. As the close saves "other"
    // first, the failure falls on "Placement".
    SetAtomicWriteFaultsForTesting({.failRename = true, .passingWrites = 1});
    EXPECT_TRUE(form->close());
    // "other" wrote its whole record in one rewrite; "Placement" failed and wrote nothing.
    EXPECT_EQ(SectionText(ReadWholeFile(ini_), "other"),
              Record("other", "1", LayoutNormPos().c_str(), "0"));
    EXPECT_EQ(SectionText(ReadWholeFile(ini_), "Placement"), "");
    EXPECT_EQ(errors_, std::vector<std::string>{"Placement: Unable to write to Tintorel.ini"});
    EXPECT_TRUE(form->Storage().Saved());
    EXPECT_FALSE(form->Placement().Saved());

    // The fault has to go before the form does, or the attempt at destruction would fail too.
    SetAtomicWriteFaultsForTesting({});
    errors_.clear();
    form.reset();  // only "Placement" tries again, now from the destruction
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(SectionText(ReadWholeFile(ini_), "other"),
              Record("other", "1", LayoutNormPos().c_str(), "0"));
    // The last value tells when each section was written: 1 for this one at the destruction, 0 for
    // "other" at the close.
    EXPECT_EQ(SectionText(ReadWholeFile(ini_), "Placement"),
              Record("Placement", "1", LayoutNormPos().c_str(), "1"));
}

TEST_F(FormPlacementTest, AFailedFirstRewriteLeavesTheFileAsItWas) {
    WriteWholeFile(ini_, "[other]\nFlags=7\nShowCmd=9\n");
    auto form = ShownForm();
    // With no passing write allowed, both components fail at the close.
    SetAtomicWriteFaultsForTesting({.failRename = true});
    EXPECT_TRUE(form->close());
    // Compared as a whole, since a failed rename must leave the old content intact down to the
    // byte.
    EXPECT_EQ(ReadWholeFile(ini_), "[other]\nFlags=7\nShowCmd=9\n");
    EXPECT_EQ(errors_.size(), 2u);
    EXPECT_FALSE(form->Storage().Saved());
    EXPECT_FALSE(form->Placement().Saved());
}

TEST_F(FormPlacementTest, AClosingRewritesTheFileOncePerComponentWhenItChanges) {
    // The first close writes both records; a window closed where the file put it changes no
    // byte, and the file is left alone, both components' records counting as saved.
    for (const std::size_t rewrites : {2u, 0u}) {
        auto form = ShownForm();
        // The counter runs on through the process, so only the difference from this point says
        // what this round wrote.
        const std::size_t before = CompletedAtomicWritesForTesting();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(CompletedAtomicWritesForTesting() - before, rewrites);
        EXPECT_TRUE(form->Storage().Saved());
        EXPECT_TRUE(form->Placement().Saved());
        form.reset();
        // Checked again after the form is gone: a save that found nothing to change must not be
        // made up for at the destruction.
        EXPECT_EQ(CompletedAtomicWritesForTesting() - before, rewrites);
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(FormPlacementTest, AHandEditedRectangleIsNoLargerThanTheWorkArea) {
    const QSize workArea = QGuiApplication::primaryScreen()->availableGeometry().size();
    // In the second text right minus left is 4294967295, more than an int holds, so the size has
    // to be limited without overflowing on the way.
    for (const char* normPos :
         {"0,0,2000000000,2000000000", "-2147483648,-2147483648,2147483647,2147483647"}) {
        WriteSettings("NormPos=" + std::string(normPos) + "\n");
        auto form = ShownForm();
        const QRect outer = OuterNormalGeometry(form.get());
        EXPECT_LE(outer.width(), workArea.width()) << normPos;
        EXPECT_LE(outer.height(), workArea.height()) << normPos;
    }
}

TEST_F(FormPlacementTest, AttachesItselfAndLetsGoOfTheFormWhenItGoes) {
    QWidget form;
    {
        // A plain widget knows nothing of the component, so what happens at its show and close
        // comes from the component having attached itself.
        TFormPlacement placement(&form, ini_, "Tintorel.ini");
        form.show();
        EXPECT_TRUE(placement.Restored());
        EXPECT_TRUE(form.close());
        EXPECT_TRUE(placement.Saved());
        EXPECT_EQ(Value("Placement", "Visible"), "0");
        // With the file removed, a write by the departing component would bring it back and be
        // seen below.
        fs::remove(ini_);
    }
    EXPECT_FALSE(fs::exists(ini_));  // saved at the close: its going writes nothing
    // The form outlives the component here; this show and close must neither reach it nor write a
    // file.
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(fs::exists(ini_));
}

TEST_F(FormPlacementTest, ASessionEndWritesAsACloseDoes) {
    auto form = ShownForm();
    // Qt offers no way to make the session manager that the signal carries; the components
    // do not look at it.
    const QMetaObject& meta = QGuiApplication::staticMetaObject;
    // The signal is looked up by its signature as text. A mismatch gives -1, which the assertion
    // stops before it is used as an index.
    const int signal = meta.indexOfSignal("commitDataRequest(QSessionManager&)");
    ASSERT_GE(signal, 0);
    // The first slot is for a return value and the second for the signal's argument, the session
    // manager, which stays null.
    void* arguments[] = {nullptr, nullptr};
    // The index found counts the inherited methods too, while activate expects one within the
    // class, so the offset is taken off.
    QMetaObject::activate(qApp, &meta, signal - meta.methodOffset(), arguments);

    EXPECT_EQ(SectionText(ReadWholeFile(ini_), "other"),
              Record("other", "1", LayoutNormPos().c_str(), "0"));
    EXPECT_EQ(SectionText(ReadWholeFile(ini_), "Placement"),
              Record("Placement", "1", LayoutNormPos().c_str(), "0"));
    EXPECT_LT(ReadWholeFile(ini_).find("[other]"), ReadWholeFile(ini_).find("[Placement]"));
    EXPECT_TRUE(form->isVisible());

    // The window stays open; moved and then closed, it writes its new place.
    form->move(form->pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    // The save at the session's end must not count as the final one: if it did, this close would
    // write nothing and the old place would remain.
    EXPECT_TRUE(form->close());
    EXPECT_NE(Value("Placement", "NormPos"), LayoutNormPos());
    EXPECT_NE(Value("other", "NormPos"), LayoutNormPos());
}

TEST_F(FormPlacementTest, WithoutAnErrorHandlerAFailureIsThrown) {
    QWidget form;
    TFormPlacement placement(&form, ini_, "Tintorel.ini");
    fs::create_directory(ini_);
    // The component is built without a handler to take the message, so the caller of a direct save
    // gets the failure as an exception.
    EXPECT_THROW(placement.SaveFormPlacement(), PlacementWriteError);
}

struct IntegerCase {
    const char* text;
    int expected;
};

TEST(PlacementRecord, IntegersReadDecimalOrHexAfter0x) {
    // 99 is the default for text that cannot be read as a whole. Hexadecimal may fill 32 bits and
    // is then taken as signed, so 0xFFFFFFFF is -1 while 0x100000000 is refused. A leading zero
    // does not mean octal, and a sign is accepted once and only before decimal digits.
    const IntegerCase cases[] = {
        {"12", 12},          {"-5", -5},          {"0", 0},
        {"0x1F", 31},        {"0X1f", 31},        {"0xFFFFFFFF", -1},
        {"0x", 99},          {"x", 99},           {"", 99},
        {"1 2", 99},         {"0x-1", 99},        {"+3", 3},
        {"99999999999", 99}, {"0x100000000", 99}, {"12a", 99},
        {"-", 99},           {"010", 10},         {"+", 99},
        {"+-3", 99},         {"++3", 99},         {"-+3", 99},
        {"+0x10", 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placement::ReadInteger(c.text, 99), c.expected) << c.text;
    }
}

TEST(PlacementRecord, FourWordsSplitAtSpacesAndCommas) {
    struct Case {
        const char* text;
        std::array<int, 4> expected;
    };
    // Four different defaults, so a result shows which place kept its own. An unreadable word
    // still uses up its place: "-7,0x10,8" gives -7, -2, 8, -4, as hexadecimal is not read here
    // although ReadInteger accepts it. Several separators in a row count as one, and a fifth word
    // is ignored.
    const std::array<int, 4> defaults = {-1, -2, -3, -4};
    const Case cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}},       {"1 2 3 4", {1, 2, 3, 4}},
        {" ,1,, 2 ,3 4,", {1, 2, 3, 4}}, {"1,2", {1, 2, -3, -4}},
        {"a,2,b,4", {-1, 2, -3, 4}},     {"", {-1, -2, -3, -4}},
        {"1,2,3,4,5", {1, 2, 3, 4}},     {"-7,0x10,8", {-7, -2, 8, -4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placement::ReadFourWords(c.text, defaults), c.expected) << c.text;
    }
    EXPECT_EQ(placement::ReadFourWords("+100,+50,+700,+450", defaults),
              (std::array<int, 4>{100, 50, 700, 450}));
    EXPECT_EQ(placement::FormatFour({-1, 0, 768, 428}), "-1,0,768,428");
    EXPECT_EQ(placement::ScreenSizeKey("NormPos", 1024, 768), "NormPos(1024x768)");
}

TEST(PlacementRecord, NormPosGivesARectangleNoLargerThanTheLimitWithoutOverflow) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // The farthest a corner may lie from zero in either direction, 16777216, which leaves room to
    // add a size without overflow.
    constexpr int kFar = 1 << 24;
    const QSize limit(1280, 800);
    struct Case {
        std::array<int, 4> normPos;
        std::optional<QRect> expected;
    };
    // The width is taken from the edges before the corner is limited: kMax - 10 to kMax stays 10
    // wide although the corner moves to kFar. The difference needs more than 32 bits: from kMax to
    // kMin it would wrap round to 1 and pass as a width, where the row expects no rectangle.
    const Case cases[] = {
        {{194, 112, 768, 428}, QRect(194, 112, 574, 316)},
        {{0, 0, 2000000000, 2000000000}, QRect(0, 0, 1280, 800)},
        {{kMin, kMin, kMax, kMax}, QRect(-kFar, -kFar, 1280, 800)},
        {{kMax - 10, 0, kMax, 100}, QRect(kFar, 0, 10, 100)},
        {{100, 0, 100, 100}, std::nullopt},
        {{kMax, 0, kMin, 100}, std::nullopt},
        {{0, 100, 10, 50}, QRect(0, 100, 10, -50)},  // a negative height stays the record's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placement::NormalRectangle(c.normPos, limit), c.expected)
            << placement::FormatFour(c.normPos);
    }
    // A default QSize is invalid, -1 by -1, and means no limit rather than an empty one.
    EXPECT_EQ(placement::NormalRectangle({0, 0, 5000, 5000}, QSize()), QRect(0, 0, 5000, 5000));
}

TEST(PlacementRecord, RectanglesOffEveryScreenMoveOntoTheWorkArea) {
    struct Case {
        const char* name;
        QRect rect;
        QRect expected;
    };
    // The second screen is only 600 high, so the space beneath it from 600 to 768 belongs to no
    // screen although the first one reaches that far down.
    const std::vector<QRect> screens = {QRect(0, 0, 1024, 768), QRect(1024, 0, 800, 600)};
    const QRect work(0, 30, 1024, 738);
    // A rectangle that touches any screen is returned unchanged, even by the single pixel at 0,0
    // in the corner case. The others move by the least that fits them in: 200 wide ends at 1024 -
    // 200 = 824, and 100 high at 30 + 738 - 100 = 668. One that is too large takes the size of the
    // work area.
    const Case cases[] = {
        {"on the first screen", QRect(10, 10, 100, 100), QRect(10, 10, 100, 100)},
        {"on the second screen", QRect(1500, 100, 100, 100), QRect(1500, 100, 100, 100)},
        {"a corner on screen", QRect(-99, -99, 100, 100), QRect(-99, -99, 100, 100)},
        {"right of both", QRect(3000, 100, 200, 100), QRect(824, 100, 200, 100)},
        {"below the second", QRect(1100, 700, 200, 100), QRect(824, 668, 200, 100)},
        {"above", QRect(10, -500, 200, 100), QRect(10, 30, 200, 100)},
        {"too large", QRect(-5000, 0, 3000, 2000), QRect(0, 30, 1024, 738)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placement::KeepOnScreen(c.rect, screens, work), c.expected) << c.name;
    }
}

}  // namespace
