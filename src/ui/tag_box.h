#pragma once
// The tag box: a word-wrapped plain-text box the window rewrites on every colour change. Only
// the characters that differ are replaced, and where the paragraph keeps its line breaks only
// the glyphs that changed are painted again.

#include <QPlainTextEdit>

class TTagBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TTagBox(const QString& text, QWidget* parent = nullptr);

    // Leaves the box as setPlainText would: the text, the caret at the start, no undo steps.
    void ShowText(const QString& text);

private:
    void Replace(int start, int length, const QString& replacement);
    bool ReplaceKeepingLines(int start, const QString& original, const QString& replacement);
    void KeepShapedLines();
};
