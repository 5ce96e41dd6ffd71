#include "ui/tag_box.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

#include "support/on_screen.h"
#include "support/paint_spy.h"

namespace {

using tintorel_test::OnScreen;
using tintorel_test::TPaintSpy;

constexpr const char* kTag =
    "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\"  \n"
    "VLINK=\"#000000\"  ALINK=\"#000000\">";

// Two boxes of the window's size side by side: one that has shown the first text and then
// each later one, and a fresh one that shows only the last, painted whole.
class TagBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.resize(760, 120);
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }

    TTagBox* Box(const QString& text, int left) {
        auto* box = new TTagBox(text, &host_);
        box->setGeometry(left, 10, 369, 49);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->document()->setDocumentMargin(2);
        box->show();
        // Laid out and painted whole before the test looks.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        return box;
    }

    QWidget host_;
};

TEST_F(TagBoxTest, ShowsEachTextAsAFreshBoxWouldPaintIt) {
    const QString tag = QString::fromLatin1(kTag);
    QString wide = tag;
    wide.replace("TEXT=\"#000000\"", "TEXT=\"#WWWWWW\"");
    auto withImage = [&](const char* path) {
        return QString(tag).replace(">", QString(" Background=\"%1\">").arg(path));
    };
    struct Case {
        const char* what;
        QString from;
        QString to;
    } cases[] = {
        {"one digit, same width", tag, QString(tag).replace("#FFFFFF", "#FFFFFE")},
        {"wider letters move the rest of the line", tag,
         QString(tag).replace("#FFFFFF", "#4D4D4D")},
        {"in the second paragraph", tag,
         QString(tag).replace("ALINK=\"#000000\"", "ALINK=\"#12AB00\"")},
        {"longer text", tag, withImage("/tmp/tile.gif")},
        {"shorter text", tag, QString(tag).replace("LINK=\"#000000\"  \n", "\n")},
        {"a wide run that may wrap anew", tag, wide},
        {"a right-to-left name for another", withImage("/tmp/\u05E9\u05DC\u05D5\u05DD.gif"),
         withImage("/tmp/\u05E2\u05D5\u05DC\u05DD.gif")},
        {"letters from another font", withImage("/tmp/ab.gif"), withImage("/tmp/\u65E5\u672C.gif")},
        {"nothing changes", tag, tag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTagBox* shown = Box(c.from, 0);
        shown->ShowText(c.to);
        TTagBox* fresh = Box(c.to, 380);
        EXPECT_EQ(shown->toPlainText(), c.to);
        EXPECT_EQ(shown->textCursor().position(), 0);
        EXPECT_FALSE(shown->textCursor().hasSelection());
        EXPECT_FALSE(shown->document()->isUndoAvailable());
        EXPECT_TRUE(OnScreen(*shown) == OnScreen(*fresh));
        delete shown;
        delete fresh;
    }
}

// A paragraph that wraps differently once its characters change width: the box must lay it
// out anew, in the open, or its lines would show the old breaks.
TEST_F(TagBoxTest, AChangeThatRewrapsTheParagraphShowsTheNewLines) {
    TTagBox* probe = Box({}, 0);
    QString narrow = "#iiiiii";
    QString text;
    // Words are added until the narrow run still fits on the first line and the wide one not.
    for (int words = 1; words < 80; ++words) {
        text = QString("x ").repeated(words) + narrow + " end";
        probe->setPlainText(text);
        const int narrowLines = probe->document()->firstBlock().layout()->lineCount();
        probe->setPlainText(QString(text).replace(narrow, "#WWWWWW"));
        if (probe->document()->firstBlock().layout()->lineCount() != narrowLines) {
            break;
        }
    }
    delete probe;
    const QString wide = QString(text).replace(narrow, "#WWWWWW");
    for (const auto& [from, to] : {std::pair{text, wide}, std::pair{wide, text}}) {
        TTagBox* shown = Box(from, 0);
        shown->ShowText(to);
        TTagBox* fresh = Box(to, 380);
        EXPECT_EQ(shown->document()->firstBlock().layout()->lineCount(),
                  fresh->document()->firstBlock().layout()->lineCount());
        EXPECT_TRUE(OnScreen(*shown) == OnScreen(*fresh));
        delete shown;
        delete fresh;
    }
}

// A selection the user left goes as setPlainText would drop it, and its highlight goes from the
// screen with it.
TEST_F(TagBoxTest, ASelectionLeftInTheBoxGoesFromTheScreen) {
    const QString tag = QString::fromLatin1(kTag);
    const QString to = QString(tag).replace("#FFFFFF", "#FFFFFE");
    TTagBox* shown = Box(tag, 0);
    TTagBox* fresh = Box(to, 380);
    const QImage unselected = OnScreen(*shown);
    QTextCursor selection(shown->document());
    selection.setPosition(10);
    selection.setPosition(30, QTextCursor::KeepAnchor);
    shown->setTextCursor(selection);
    QApplication::processEvents();
    ASSERT_FALSE(OnScreen(*shown) == unselected) << "the selection shows";
    shown->ShowText(to);
    EXPECT_FALSE(shown->textCursor().hasSelection());
    EXPECT_TRUE(OnScreen(*shown) == OnScreen(*fresh));
}

TEST_F(TagBoxTest, ASameWidthChangeRepaintsOnlyItsGlyphs) {
    TTagBox* box = Box(QString::fromLatin1(kTag), 0);
    TPaintSpy spy(box->viewport());
    // Digits share one width, so nothing after them moves.
    box->ShowText(QString::fromLatin1(kTag).replace("TEXT=\"#000000\"", "TEXT=\"#000010\""));
    QApplication::processEvents();
    ASSERT_FALSE(spy.all.isEmpty());
    EXPECT_LT(spy.all.boundingRect().width(), box->viewport()->width() / 4);
    EXPECT_LT(spy.all.boundingRect().height(), box->fontMetrics().height() * 2);
    delete box;
}

}  // namespace
