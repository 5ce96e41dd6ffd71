#include "ui/tag_box.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <string_view>

#include "core/text_change.h"

namespace {

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Left to right, no combining marks: a change moves nothing but the glyphs after it on its line.
bool IsSimpleText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0300; });
}

struct TLineBreak {
    int start;
    int length;
    qreal height;
    bool operator==(const TLineBreak&) const = default;
};

// Where a paragraph's lines begin and end, and how tall they are.
QList<TLineBreak> LineBreaks(const QTextLayout* layout) {
    QList<TLineBreak> lines;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines.append({line.textStart(), line.textLength(), line.height()});
    }
    return lines;
}

}  // namespace

TTagBox::TTagBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
    KeepShapedLines();
}

void TTagBox::ShowText(const QString& text) {
    QTextDocument* const doc = document();
    QString shown = doc->toRawText();
    shown.replace(QChar::ParagraphSeparator, u'\n');
    const TTextChange change = ChangedSpan(View(shown), View(text));
    if (!change.Empty()) {
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        const int start = static_cast<int>(change.start);
        const QString replacement = text.mid(start, static_cast<qsizetype>(change.inserted));
        const bool inPlace =
            change.removed == change.inserted && IsSimpleText(shown) && IsSimpleText(replacement);
        if (!inPlace ||
            !ReplaceKeepingLines(start, shown.mid(start, replacement.size()), replacement)) {
            Replace(start, static_cast<int>(change.removed), replacement);
        }
        doc->setUndoRedoEnabled(undo);
        KeepShapedLines();
    } else if (doc->isUndoAvailable() || doc->isRedoAvailable()) {
        doc->clearUndoRedoStacks();
    }
    const QTextCursor caret = textCursor();
    if (caret.position() != 0 || caret.hasSelection()) {
        setTextCursor(QTextCursor(doc));
    }
}

void TTagBox::Replace(int start, int length, const QString& replacement) {
    QTextCursor cursor(document());
    // Inside an edit block the cursor skips working out its x position on each move, and the
    // paragraph is laid out once, at the end.
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    cursor.endEditBlock();
}

// A replacement as long as what it replaces, inside one line that keeps its breaks and height:
// the layout's own repaint of the whole paragraph is held back and only the changed glyphs are
// repainted, up to the line's end where they changed width. False, with nothing changed,
// otherwise.
bool TTagBox::ReplaceKeepingLines(int start, const QString& original, const QString& replacement) {
    const int end = start + static_cast<int>(replacement.size());
    const QTextBlock block = document()->findBlock(start);
    if (replacement.isEmpty() || replacement.contains(u'\n') || !block.isValid() ||
        end >= block.position() + block.length() || block.layout()->lineCount() == 0) {
        return false;
    }
    QTextCursor at(document());
    at.setPosition(start);
    const QRect left = cursorRect(at);
    at.setPosition(end);
    const QRect oldRight = cursorRect(at);
    if (oldRight.top() != left.top()) {
        return false;
    }
    const QList<TLineBreak> breaks = LineBreaks(block.layout());
    {
        const QSignalBlocker quiet(document()->documentLayout());
        Replace(start, static_cast<int>(replacement.size()), replacement);
        if (LineBreaks(block.layout()) != breaks) {
            // The paragraph wraps anew: put it back as it was, for the caller to replace in the
            // open, so the box hears of its new lines.
            Replace(start, static_cast<int>(replacement.size()), original);
            return false;
        }
    }
    const QRect newRight = cursorRect(at);
    // A glyph's ink can reach a little past its advance.
    const int overhang = fontMetrics().height() / 3;
    const int right = newRight.left() == oldRight.left() ? newRight.right() : viewport()->width();
    viewport()->update(
        QRect(QPoint(left.left() - overhang, left.top()), QPoint(right + overhang, left.bottom())));
    return true;
}

// A layout normally drops its shaped glyphs once the lines are broken, so the next paint
// shapes the text a second time; kept, each change is shaped once.
void TTagBox::KeepShapedLines() {
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
    }
}
