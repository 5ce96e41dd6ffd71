// The main window reached without the mouse on its controls: files dropped on it, the names
// and values assistive technology reads, and the keys for the nudge buttons.
#include "ui/main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "image/image_fixtures.h"
#include "shell/error_box.h"
#include "support/box_recorder.h"
#include "support/temp_files.h"
#include "widgets/channel_slider.h"
#include "widgets/flat_button.h"

namespace {

using tintorel_test::TempDir;

// Background 10, 20, 30; text 40, 50, 60; the links black; no image.
constexpr const char* kScheme =
    "10\r\n40\r\n0\r\n0\r\n0\r\n20\r\n50\r\n0\r\n0\r\n0\r\n30\r\n60\r\n0\r\n0\r\n0\r\nfalse\r\n";

// Holds an unshown window for tests that reach it by events and interfaces rather than by real
// input. Most tests never show it: drops go in through sendEvent, and accessible names are read
// straight from the objects.
class MainWindowAccessTest : public ::testing::Test {
protected:
    // A name that isn't found is recorded as a failure, but the null pointer is still returned, so
    // a caller that dereferences it ends the program right after the message.
    QWidget* Control(const char* name) const {
        auto* widget = form->findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The inner call can't deduce W and so goes to the plain overload above. A control of another
    // class than W comes back as null with no failure recorded here.
    template <typename W>
    W* Control(const char* name) const {
        return qobject_cast<W*>(Control(name));
    }
    QString Tag() const { return Control<QPlainTextEdit>("bodytag")->toPlainText(); }
    const TPage& Image() const { return form->ColorEditor().Page(); }

    // The result is a bare pointer that Drop takes over and deletes, so each call to Drop needs a
    // new one.
    static QMimeData* Files(const std::vector<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(QList<QUrl>(urls.begin(), urls.end()));
        return data;
    }
    static QUrl Local(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }

    // Drags `data` over `target` and drops it there as a file manager would, offering `actions`.
    // Returns whether the window took the drag; the drop is only sent when it did.
    bool Drop(QMimeData* data, QWidget* target = nullptr,
              Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        // Both events keep only a pointer to the data, so it is owned here, ahead of them, and
        // freed after they are gone on either way out.
        std::unique_ptr<QMimeData> owned(data);
        target = target != nullptr ? target : form.get();
        const QPointF at(5, 5);
        QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        // Even when the source also offers a move, the window must settle on a copy. A source that
        // is told "move" may delete its file afterwards.
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, actions, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        // Runs what the drop left in the event queue, so that callers can check the window as soon
        // as this returns.
        QCoreApplication::processEvents();
        return true;
    }

    tintorel_test::TBoxRecorder recorder;  // outlives the window, which may report at its end
    // Refers to the recorder's own list, so a box shown later is seen here too. The recorder has
    // to be declared first for the reference to bind to it.
    std::vector<MessageBoxRecord>& boxes = recorder.shown;
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
};

TEST_F(MainWindowAccessTest, ADroppedSchemeLoadsAsLoadColorsWould) {
    TempDir dir;
    // The extension is in capitals here and in small letters in the tests below, so the match must
    // not depend on case.
    ASSERT_TRUE(Drop(Files({Local(dir.Write("page.TNR", kScheme))})));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->ColorEditor().CurrentTarget(), ctBackground);
    // The file lists the five reds, then the greens, then the blues. The background takes the
    // first of each group, 10, 20, 30, which is 0A, 14, 1E in hex, and the text takes the second,
    // 40, 50, 60, which is 28, 32, 3C.
    EXPECT_EQ(
        Tag(),
        R"(<BODY BGCOLOR="#0A141E" TEXT="#28323C" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
}

// The image button removes an image that is already set, but a drop must put the new one in its
// place. The second drop is therefore made while the first image is still in use, and both the
// stored path and the tag have to follow it.
TEST_F(MainWindowAccessTest, ADroppedImageReplacesTheOneInUse) {
    TempDir dir;
    const std::string gif = dir.Write("tile.gif", image_test::TinyGif());
    const std::string bmp = dir.Write("tile.bmp", image_test::BuildBmp({}));
    ASSERT_TRUE(Drop(Files({Local(gif)})));
    EXPECT_TRUE(Image().BackgroundImageSet);
    EXPECT_EQ(Image().BackgroundImagePath, gif);
    ASSERT_TRUE(Drop(Files({Local(bmp)})));
    EXPECT_TRUE(Image().BackgroundImageSet);
    EXPECT_EQ(Image().BackgroundImagePath, bmp);
    // The path is expected in the tag exactly as it stands. That holds only while the temporary
    // folder's name has no character the tag would escape, such as an ampersand.
    EXPECT_TRUE(Tag().endsWith(QString::fromStdString(" Background=\"" + bmp + "\">")));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowAccessTest, AFailingDroppedImageShowsTheBoxAndKeepsTheImageInUse) {
    TempDir dir;
    const std::string gif = dir.Write("tile.gif", image_test::TinyGif());
    ASSERT_TRUE(Drop(Files({Local(gif)})));
    const QString tag = Tag();

    // The drag is still taken, because the name is enough for that. That the file doesn't exist
    // comes out only when it is loaded, and is told by a box.
    ASSERT_TRUE(Drop(Files({Local(dir.File("missing.gif"))})));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File not found.");
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_TRUE(Image().BackgroundImageSet);
    // The tag holds the image's path, so an unchanged tag shows that the first image is still the
    // one named in it.
    EXPECT_EQ(Tag(), tag);
}

TEST_F(MainWindowAccessTest, OtherDragsAreRefusedWithoutABox) {
    TempDir dir;
    const std::string scheme = dir.Write("page.tnr", kScheme);
    const QString tag = Tag();
    struct Case {
        const char* what;
        std::vector<QUrl> urls;
        Qt::DropActions actions;
    };
    // Each case differs from a drop that would load in one respect: the extension, a name without
    // a dot, the number of files, a URL that isn't local, or an offer without a copy. A case that
    // is wrongly accepted therefore points to the check that failed.
    const Case cases[] = {
        {"a text file", {Local(dir.Write("notes.txt", "hello"))}, Qt::CopyAction},
        {"no extension", {Local(dir.Write("tnr", kScheme))}, Qt::CopyAction},
        {"two files", {Local(scheme), Local(scheme)}, Qt::CopyAction},
        {"a remote file", {QUrl("https://example.org/page.tnr")}, Qt::CopyAction},
        {"a move only", {Local(scheme)}, Qt::MoveAction},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Drop(Files(c.urls), nullptr, c.actions)) << c.what;
    }
    // Text that merely looks like a scheme's file name carries no URL, and must be refused as
    // well.
    auto* text = new QMimeData;
    text->setText("page.tnr");
    EXPECT_FALSE(Drop(text));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Tag(), tag);
}

// Qt's edit boxes take drops of their own and would insert a file's URL as text. These drops are
// sent to the edits themselves, to show that files go to the window's handling instead, whether it
// refuses them or loads them.
TEST_F(MainWindowAccessTest, FilesDroppedOnTheEditsAreTheWindowsAndNeverTyped) {
    TempDir dir;
    auto* tagBox = Control<QPlainTextEdit>("bodytag");
    auto* hexField = Control<QLineEdit>("Edit2");
    // A text edit receives its drops at the viewport, the child that covers its text, so that is
    // the target and not the edit itself.
    EXPECT_FALSE(Drop(Files({Local(dir.Write("notes.txt", "hello"))}), tagBox->viewport()));
    EXPECT_FALSE(Drop(Files({Local(dir.Write("notes.txt", "hello"))}), hexField));
    EXPECT_EQ(hexField->text(), "#FFFFFF");

    ASSERT_TRUE(Drop(Files({Local(dir.Write("page.tnr", kScheme))}), tagBox->viewport()));
    EXPECT_TRUE(Tag().startsWith(R"(<BODY BGCOLOR="#0A141E")"));
    // The hex field went from #FFFFFF to the scheme's background, so the drop was loaded as a
    // scheme and the page refreshed.
    EXPECT_EQ(hexField->text(), "#0A141E");
}

// The interface belongs to Qt, which keeps it for as long as the object lives, so callers must not
// delete it. A null is recorded as a failure and still returned.
QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

TEST_F(MainWindowAccessTest, EveryControlHasItsNameRoleAndHint) {
    struct Case {
        const char* control;
        QAccessible::Role role;
        const char* name;
        const char* description;
    };
    // These are the values of a window just opened: the background is the target, so the sliders
    // are named for it, and it is white, so the read-outs give 255 and FF. A read-out has its
    // number as its name and what the number means as its description. The hints are compared
    // letter for letter, spelling included.
    const Case cases[] = {
        {"red_slider", QAccessible::Slider, "Background red",
         "Move slider to set the amount of red color"},
        {"green_slider", QAccessible::Slider, "Background green",
         "Move slider to set the amount of green color"},
        {"blue_slider", QAccessible::Slider, "Background blue",
         "Move slider to set the amount of blue color"},
        {"RxSpeedButton1", QAccessible::Button, "Lighter",
         "Click here to light up the active color"},
        {"RxSpeedButton2", QAccessible::Button, "Darker",
         "Click here to make the active color darker"},
        {"SpeedButton2", QAccessible::Button, "Save Colors As", "Click here to save the colors"},
        {"SpeedButton3", QAccessible::Button, "Load Colors", "Click here to Open saved colors"},
        {"SpeedButton6", QAccessible::Button, "Pick Color",
         "Click here to pick color from standart windows palette"},
        {"SpeedButton4", QAccessible::Button, "Background Image",
         "Click here to choose a background image"},
        {"SpeedButton5", QAccessible::Button, "Enter RGB Value", "Click to Enter a hex-value"},
        {"SpeedButton1", QAccessible::Button, "Copy Body Tag", "Copy the bodytag to clipboard"},
        {"Edit2", QAccessible::EditableText, "RGB", ""},
        {"bodytag", QAccessible::EditableText, "BODY tag",
         "Copy and paste this bodytag into your html document"},
        {"Label1", QAccessible::StaticText, "255", "Red value"},
        {"Label5", QAccessible::StaticText, "FF", "Green hex"},
        {"Label9", QAccessible::StaticText, "Text Color", "Click here to set the text color"},
        {"Label12", QAccessible::StaticText, "Active Link Color",
         "Click here to set the active link color"},
        {"Label14", QAccessible::StaticText, "Preview Area", ""},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = Accessible(Control(c.control));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role) << c.control;
        EXPECT_EQ(iface->text(QAccessible::Name), c.name) << c.control;
        EXPECT_EQ(iface->text(QAccessible::Description), c.description) << c.control;
    }
}

TEST_F(MainWindowAccessTest, TheSlidersAreNamedForTheTargetTheyEdit) {
    struct Case {
        const char* item;
        const char* red;
        const char* blue;
    };
    // The background comes last because the window starts on it. Choosing it first would change
    // nothing and so would prove nothing, while here the names have to come back to it.
    const Case cases[] = {
        {"TextColorcheck", "Text red", "Text blue"},
        {"NewLinkColorCheck", "New link red", "New link blue"},
        {"VisitedLinkColorCheck", "Visited link red", "Visited link blue"},
        {"ActiveLinkColorCheck", "Active link red", "Active link blue"},
        {"BGColorCheck", "Background red", "Background blue"},
    };
    for (const Case& c : cases) {
        // An action is not a widget, so the fixture's Control can't find it and the form is
        // searched directly.
        form->findChild<QAction*>(c.item)->trigger();
        EXPECT_EQ(Accessible(Control("red_slider"))->text(QAccessible::Name), c.red) << c.item;
        EXPECT_EQ(Accessible(Control("blue_slider"))->text(QAccessible::Name), c.blue) << c.item;
    }
}

TEST_F(MainWindowAccessTest, BevelsAreLeftOutOfTheTree) {
    // The surface that holds the controls is reached as the parent of one of its labels.
    QAccessibleInterface* surface = Accessible(Control("Label7")->parentWidget());
    QStringList children;
    for (int i = 0; i < surface->childCount(); ++i) {
        QAccessibleInterface* child = surface->child(i);
        // Leaving children out shifts the positions of those after them. Both directions of the
        // lookup must skip the same ones, or a screen reader would land on the wrong control.
        EXPECT_EQ(surface->indexOfChild(child), i);
        children << child->object()->objectName();
    }
    // Guards the two checks below, which would also pass on an empty list.
    EXPECT_TRUE(children.contains("red_slider")) << children.join(" ").toStdString();
    EXPECT_FALSE(children.contains("Bevel1")) << children.join(" ").toStdString();
    EXPECT_FALSE(children.contains("Bevel5")) << children.join(" ").toStdString();
}

TEST_F(MainWindowAccessTest, TheReadOutsNamesFollowTheValue) {
    Control<TRxSlider>("green_slider")->setValue(170);
    // 170 is 10 * 16 + 10, so the decimal read-out says 170 and the hex one AA.
    EXPECT_EQ(Accessible(Control("Label2"))->text(QAccessible::Name), "170");
    EXPECT_EQ(Accessible(Control("Label5"))->text(QAccessible::Name), "AA");
}

TEST_F(MainWindowAccessTest, TheImageButtonIsNamedForWhatItWillDo) {
    TempDir dir;
    // The same interface is kept through the load and the removal, so its name and description
    // must be worked out at each call and not stored when it is made.
    QAccessibleInterface* button = Accessible(Control("SpeedButton4"));
    ASSERT_TRUE(Drop(Files({Local(dir.Write("tile.gif", image_test::TinyGif()))})));
    EXPECT_EQ(button->text(QAccessible::Name), "Remove Background Image");
    EXPECT_EQ(button->text(QAccessible::Description), "Click here to remove background image");

    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press is shown before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Image().BackgroundImageSet; }));
    EXPECT_EQ(button->text(QAccessible::Name), "Background Image");
    EXPECT_EQ(button->text(QAccessible::Description), "Click here to choose a background image");
}

TEST_F(MainWindowAccessTest, ASliderSetThroughItsValueRefreshesThePage) {
    QSignalSpy refreshes(form.get(), &TForm1::colorsRefreshed);
    QAccessibleValueInterface* red = Accessible(Control("red_slider"))->valueInterface();
    ASSERT_NE(red, nullptr);
    red->setCurrentValue(0);
    // Only red moves, from 255 to 0, so there is one refresh, and green and blue keep their FF in
    // the hex field.
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(Control<QLineEdit>("Edit2")->text(), "#00FFFF");
    EXPECT_EQ(form->ColorEditor().Channel(TChannel::Red), 0);
}

TEST_F(MainWindowAccessTest, TheNudgeButtonsHaveKeysThatWorkInTheEdits) {
    form->show();
    form->activateWindow();
    // Shortcuts are matched only in the active window, so the keys below would do nothing without
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* red = Control<TRxSlider>("red_slider");
    red->setValue(100);
    auto* hexField = Control<QLineEdit>("Edit2");
    auto* tagBox = Control<QPlainTextEdit>("bodytag");
    struct Case {
        QWidget* focus;
        Qt::Key key;
        int red;
    };
    // The cases build on each other, starting from a red of 100: Ctrl+. adds 4 and Ctrl+, takes 4
    // away, giving 104, 108, 104 and 100. Changing the order or leaving one out changes the values
    // after it.
    const Case cases[] = {
        {red, Qt::Key_Period, 104},
        {hexField, Qt::Key_Period, 108},
        {tagBox, Qt::Key_Comma, 104},
        {red, Qt::Key_Comma, 100},
    };
    // Waiting for each value also keeps the steps apart, since the next key is sent only once the
    // earlier press has had its effect.
    for (const Case& c : cases) {
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key, Qt::ControlModifier);
        // A press is shown before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return red->value() == c.red; }))
            << c.focus->objectName().toStdString() << ": " << red->value();
    }
    // The key must also be announced to assistive technology. The expected text is built with
    // QKeySequence, so it is spelled as Qt spells it.
    EXPECT_EQ(Accessible(Control("RxSpeedButton1"))
                  ->actionInterface()
                  ->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QKeySequence(Qt::CTRL | Qt::Key_Period).toString()});
}

}  // namespace
