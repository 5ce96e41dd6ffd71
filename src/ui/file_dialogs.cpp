#include "ui/file_dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "desktop/stacking.h"
#include "ui/private_user_settings.h"

namespace {

TFileDialog::Runner& CustomRunner() {
    static TFileDialog::Runner runner;
    return runner;
}

// A dialog for one file: Qt reads a double quote in the typed name as the start of its list of
// several names ("a" "b"), so a name holding one would become another name. Here the line's
// text is the name, whole.
class SingleFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The name accepted past Qt's reading, or empty where Qt's own reading holds.
    QString WholeName() const { return wholeName_; }

    // Qt greys its accept button for the names it misreads; once Qt has had its say on the
    // typed text, a name holding a quote may be accepted all the same.
    void AcceptQuotedNames() {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (edit == nullptr || buttons == nullptr) {
            return;
        }
        connect(edit, &QLineEdit::textChanged, this, [buttons](const QString& text) {
            if (!text.contains(u'"')) {
                return;
            }
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                    button->setEnabled(true);
                }
            }
        });
    }

    void accept() override {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit != nullptr ? edit->text() : QString();
        if (!text.contains(u'"')) {
            QFileDialog::accept();
            return;
        }
        const QString path = directory().absoluteFilePath(text);
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            return;
        }
        wholeName_ = path;
        QDialog::accept();
    }

private:
    QString wholeName_;
};

QString WithDefaultExtension(const QString& fileName, const QString& defaultExt) {
    QString ext = defaultExt;
    ext.remove(QRegularExpression("^\\*?\\.?"));
    if (ext.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) {
        return fileName;
    }
    return fileName + "." + ext;
}

}  // namespace

QStringList TFileDialog::QtNameFilters() const {
    // Qt reads the patterns from the description's parentheses and splits them at spaces.
    QStringList filters;
    const QStringList parts = Filter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const qsizetype open = description.lastIndexOf('(');
        if (open >= 0) {
            description = description.left(open) + description.mid(open).replace(';', ' ');
        } else {
            description += " (" + QString(parts.at(i + 1)).replace(';', ' ') + ")";
        }
        filters << description;
    }
    return filters;
}

// Qt's own dialog: the desktops' native ones refuse the name of a file that does not exist,
// which both the image and the scheme dialogs must accept (the failure comes afterwards).
TFileDialog::Answer TFileDialog::RunQtDialog(QWidget* parent) {
    SingleFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.AcceptQuotedNames();
    KeepAboveStayOnTopWindows(&dialog);
    dialog.setAcceptMode(kind_ == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setHistory(history_);
    const QStringList filters = QtNameFilters();
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(FilterIndex - 1));
    }
    if (!FileName.isEmpty()) {
        const QFileInfo initial(FileName);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    } else if (!lastFolder_.isEmpty()) {
        dialog.setDirectory(lastFolder_);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    history_ = dialog.history();
    lastFolder_ = dialog.directory().absolutePath();
    Answer answer;
    const QString name = !dialog.WholeName().isEmpty()      ? dialog.WholeName()
                         : dialog.selectedFiles().isEmpty() ? QString()
                                                            : dialog.selectedFiles().constFirst();
    if (!accepted || name.isEmpty()) {
        return answer;
    }
    answer.accepted = true;
    answer.fileName = name;
    answer.filterIndex =
        std::max(1, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
    return answer;
}

bool TFileDialog::Execute(QWidget* parent) {
    // Qt's dialog reads and writes its state in the settings every Qt program of the user
    // shares (QtProject.conf), even when cancelled; it lasts only this run instead. Declared
    // before the dialog, which writes when it is destroyed.
    const PrivateUserSettings settings;
    const Answer answer = CustomRunner() ? CustomRunner()(*this, parent) : RunQtDialog(parent);
    if (!answer.accepted) {
        return false;
    }
    FileName =
        kind_ == Kind::Save ? WithDefaultExtension(answer.fileName, DefaultExt) : answer.fileName;
    FilterIndex = answer.filterIndex;
    return true;
}

void TFileDialog::SetRunner(Runner runner) {
    CustomRunner() = std::move(runner);
}
