/*
 * Runs the placement components against real widgets and a real ini file in a temporary directory.
 * A test shows a TestForm, then closes or destroys it, and compares the outer rectangle, the
 * window state or the bytes of the file. The form turns Qt's show and close events and its own
 * destruction into the callbacks of one TFormEvents, which both components receive when they are
 * built. The file holds edges relative to the work area while the form reports screen coordinates,
 * so the checks shift by WorkOrigin. The components restore at the show, so files must be written
 * before ShownForm is called.
 */
#include "platform/form_placement.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/window_frame.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the line
// ends as they are on disk.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// content is on disk before the next one reads it.
void WriteWhole(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A form wired as the program's main window wires itself: layout, outer geometry, the
// storage then the placement component, the show, close and destroy hooks.
class TestForm : public QWidget {
public:
    // The reporters keep the pointer to errors, so the vector must outlive the form.
    TestForm(const std::string& iniFile, std::vector<std::string>* errors) {
        // The rectangle is set before the components exist, so it is what a form without saved
        // values keeps: right edge 194 + 574 = 768, bottom 112 + 316 = 428.
        SetOuterGeometry(this, QRect(194, 112, 574, 316));
        // Captures the section name as a pointer, which is fine for the string literals passed
        // below because they live as long as the program.
        const auto reporter = [errors](const char* section) {
            return [errors, section](const std::exception& e) {
                errors->push_back(std::string(section) + ": " + e.what());
            };
        };
        // The storage is built before the placement. The tests below expect "other" first in the
        // file after a close and "Placement" first after a bare destruction, so keep this order.
        storage_ = std::make_unique<TFormStorage>(this, events_, iniFile, "Tintorel.ini", "other",
                                                  reporter("other"));
        placement_ = std::make_unique<TFormPlacement>(this, events_, iniFile, "Tintorel.ini",
                                                      "Placement", reporter("Placement"));
    }
    // The hook has to be called in the destructor's body, while the components and events_ still
    // exist; the members are destroyed only after it.
    ~TestForm() override {
        hide();
        if (events_.OnDestroy) {
            events_.OnDestroy();
        }
    }
    TFormStorage& Storage() { return *storage_; }
    TFormPlacement& Placement() { return *placement_; }

protected:
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // brought back. They are skipped so that a restore does not run again over what the user has
    // done.
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous() && events_.OnShow) {
            events_.OnShow();
        }
        QWidget::showEvent(event);
    }
    // A form without a close handler closes, since canClose starts as true. The accepted state
    // becomes the result of close().
    void closeEvent(QCloseEvent* event) override {
        bool canClose = true;
        if (events_.OnCloseQuery) {
            events_.OnCloseQuery(canClose);
        }
        event->setAccepted(canClose);
    }

private:
    // Declared before the components, so it is built before them and destroyed after them.
    TFormEvents events_;
    std::unique_ptr<TFormStorage> storage_;
    std::unique_ptr<TFormPlacement> placement_;
};

// The suffix of the sized keys, such as "(800x600)". It uses the whole screen, not the work area
// that WorkOrigin refers to.
std::string ScreenSize() {
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

// The record as this platform writes it for an outer rectangle in work-area pixels.
std::string Record(const char* section, const char* showCmd, const char* normPos,
                   const char* visible, const char* flags = "0") {
    // Positions are written twice, under a key with the screen size and under a plain one. NormPos
    // holds left, top, right, bottom: on an 800x600 screen "10,20,410,320" gives
    // NormPos(800x600)=10,20,410,320 and then NormPos=10,20,410,320.
    const std::string size = ScreenSize();
    return std::string("[") + section + "]\nFlags=" + flags + "\nShowCmd=" + showCmd +
           "\nMinMaxPos" + size + "=-1,-1,-1,-1\nMinMaxPos=-1,-1,-1,-1\nNormPos" + size + "=" +
           normPos + "\nNormPos=" + normPos + "\nVisible=" + visible + "\n";
}

// The origin is (0,0) unless a panel takes space at the top or left of the screen.
QPoint WorkOrigin() { return QGuiApplication::primaryScreen()->availableGeometry().topLeft(); }

// Owns the directory and the error list; forms are locals of the tests, so they are gone before
// either of these.
class FormPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in this very string, so dir_ may be taken from it only after
        // the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "form_placement_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ini_ = (dir_ / "Tintorel.ini").string();
    }
    void TearDown() override {
        // The faults are global state and would otherwise carry over into the next test.
        SetAtomicWriteFaultsForTesting({});
        fs::remove_all(dir_);
    }
    // Events are processed before returning so that the window's state has settled when the test
    // looks at it.
    std::unique_ptr<TestForm> ShownForm() {
        auto form = std::make_unique<TestForm>(ini_, &errors_);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // A saved record with the given keys in both sections, "other" deciding.
    void WriteSettings(const std::string& keys) {
        WriteWhole(ini_, "[Placement]\n" + keys + "[other]\n" + keys);
    }
    fs::path dir_;
    std::string ini_;
    std::vector<std::string> errors_;
};

TEST_F(FormPlacementTest, FirstRunOpensAtTheLayoutAndWritesBothSectionsOnClose) {
    auto form = ShownForm();
    EXPECT_EQ(OuterNormalGeometry(form.get()), QRect(QPoint(194, 112), QSize(574, 316)));
    EXPECT_FALSE(form->isMaximized());
    EXPECT_TRUE(form->close());

    // With a work area starting at (0,0) this gives "194,112,768,428": edges, not a width and
    // height.
    const QPoint o = WorkOrigin();
    const std::string normPos = std::to_string(194 - o.x()) + "," + std::to_string(112 - o.y()) +
                                "," + std::to_string(768 - o.x()) + "," +
                                std::to_string(428 - o.y());
    const std::string expected = Record("other", "1", normPos.c_str(), "0") + "\n" +
                                 Record("Placement", "1", normPos.c_str(), "0");
    EXPECT_EQ(ReadWhole(ini_), expected);

    form.reset();  // both saved marks are set: destruction writes nothing more
    EXPECT_EQ(ReadWhole(ini_), expected);
    EXPECT_TRUE(errors_.empty());
}

// Neither close() nor the destructor may create the file when no show came before them.
TEST_F(FormPlacementTest, AFormNeverShownWritesNothing) {
    {
        TestForm form(ini_, &errors_);
        EXPECT_TRUE(form.close());
    }
    EXPECT_FALSE(fs::exists(ini_));
}

TEST_F(FormPlacementTest, DestructionWritesVisibleOneWhenTheCloseDidNotWrite) {
    {
        auto form = ShownForm();
    }  // destroyed without a close, as at a program end that skipped it
    const std::string content = ReadWhole(ini_);
    EXPECT_NE(content.find("[Placement]\nFlags=0"), std::string::npos);
    // A close writes Visible=0, so its absence shows that both records came from the destruction.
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
    // The file gives edges and QRect takes sizes: 10,20,410,320 becomes a width of 410 - 10 = 400
    // and a height of 320 - 20 = 300. In "10,abc,410" the left edge and the width come from the
    // file, while the top of 112 and the height of 316 stay the form's.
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
        {"missing words keep the form's", "NormPos=50\n", QRect(50, 112, 574, 316)},
        {"right not above left is not applied", "NormPos=500,20,400,320\n",
         QRect(194, 112, 574, 316)},
        {"MinMaxPos alone keeps the rectangle", "MinMaxPos=1,2,3,4\n", QRect(194, 112, 574, 316)},
        {"case of the keys", "normpos=10,20,410,320\n", QRect(10, 20, 400, 300)},
    };
    for (const auto& c : cases) {
        // The form of the previous round has written its record on destruction; the file is
        // replaced whole, so none of that reaches this case.
        WriteSettings(c.keys);
        auto form = ShownForm();
        EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), c.expected) << c.name;
        EXPECT_TRUE(form->Placement().Restored() && form->Storage().Restored()) << c.name;
    }
}

// The ShowCmd=3 under "Placement" would maximise the form if the sections were merged key by key.
TEST_F(FormPlacementTest, OtherDecidesWhereTheSectionsDiffer) {
    WriteWhole(ini_, "[other]\nNormPos=30,40,330,240\n[Placement]\nNormPos=10,20,410,320\nShowCmd=3\n");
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
    // Only 3 maximises, and 2, 6 and 7 minimise. Other numbers, negative ones, words and an empty
    // value open a normal window. Hexadecimal is accepted with either case of the x.
    const Case cases[] = {
        {"0", false, false},  {"1", false, false},  {"4", false, false},   {"5", false, false},
        {"8", false, false},  {"9", false, false},  {"-3", false, false},  {"10", false, false},
        {"x", false, false},  {"", false, false},   {"3", true, false},    {"0x3", true, false},
        {"2", false, true},   {"6", false, true},   {"7", false, true},    {"0X7", false, true},
    };
    for (const auto& c : cases) {
        WriteSettings("ShowCmd=" + std::string(c.showCmd) + "\nNormPos=10,20,410,320\n");
        auto form = ShownForm();
        QCoreApplication::processEvents();  // the minimising comes after the show
        EXPECT_EQ(form->isMaximized(), c.maximized) << c.showCmd;
        EXPECT_EQ(form->isMinimized(), c.minimized) << c.showCmd;
        // Whatever the state, the normal rectangle is the saved one.
        EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), QRect(10, 20, 400, 300))
            << c.showCmd;
    }
}

TEST_F(FormPlacementTest, MaximisedClosesAsThreeWithTheNormalRectangleAndReopensSo) {
    WriteSettings("NormPos=10,20,410,320\n");
    {
        auto form = ShownForm();
        form->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(ReadWhole(ini_).substr(0, ReadWhole(ini_).find("\n\n") + 1),
              Record("Placement", "3", "10,20,410,320", "0"));
    // Reopening maximised must not lose the normal rectangle: showNormal has to bring back the one
    // saved before the form was maximised.
    auto form = ShownForm();
    EXPECT_TRUE(form->isMaximized());
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(OuterNormalGeometry(form.get()).translated(-WorkOrigin()), QRect(10, 20, 400, 300));
}

TEST_F(FormPlacementTest, MinimisedClosesAsTwo) {
    WriteSettings("NormPos=10,20,410,320\n");
    {
        auto form = ShownForm();
        form->showMinimized();
        // The window system may carry out the request later, so events are processed before the
        // close records the state.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(GetSection("Placement"), Record("Placement", "2", "10,20,410,320", "0"));
}

}  // namespace
