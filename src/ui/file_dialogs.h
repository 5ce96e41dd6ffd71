#pragma once
// The open and save dialogs as small components: a filter in "Description|patterns|..." form,
// the file name they hold between runs, the filter entry last confirmed, and Execute(). Tests
// replace the dialog itself. The dialogs store nothing: their folder history lasts the run.

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

class TFileDialog {
public:
    enum class Kind { Open, Save };

    explicit TFileDialog(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    QString Filter;       // "All Files (*.bmp;*.gif)|*.bmp;*.gif|..."
    QString FileName;     // the initial name, and the name confirmed last
    int FilterIndex = 1;  // 1-based, as the entry confirmed last
    QString DefaultExt;   // "*.tnr" or "tnr": added to a name typed without an extension

    // Runs the dialog; on confirmation updates FileName and FilterIndex and returns true.
    bool Execute(QWidget* parent);

    // The filter entries as Qt name filters ("All Files (*.bmp *.gif)").
    QStringList QtNameFilters() const;

    // What a dialog run answers: the confirmed name and 1-based filter entry, or nothing.
    struct Answer {
        bool accepted = false;
        QString fileName;
        int filterIndex = 1;
    };
    using Runner = std::function<Answer(const TFileDialog&, QWidget* parent)>;
    // Replaces the real dialog (for tests); an empty runner restores it.
    static void SetRunner(Runner runner);

private:
    Answer RunQtDialog(QWidget* parent);

    Kind kind_;
    // Qt's dialog would keep these in the settings every Qt program shares; they last the run.
    QStringList history_;
    QString lastFolder_;
};
