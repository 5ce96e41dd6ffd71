#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

TFileDialog::Runner& CustomRunner() {
    static TFileDialog::Runner runner;
    return runner;
}

// Qt's own dialog: the desktops' native ones refuse the name of a file that does not exist,
// which both the image and the scheme dialogs must accept (the failure comes afterwards).
TFileDialog::Answer RunQtDialog(const TFileDialog& d, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(d.kind() == TFileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                             : QFileDialog::AcceptOpen);
    const QStringList filters = d.QtNameFilters();
    dialog.setNameFilters(filters);
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(d.FilterIndex - 1));
    }
    if (!d.FileName.isEmpty()) {
        const QFileInfo initial(d.FileName);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    TFileDialog::Answer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return answer;
    }
    answer.accepted = true;
    answer.fileName = dialog.selectedFiles().constFirst();
    answer.filterIndex =
        std::max(1, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
    return answer;
}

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

bool TFileDialog::Execute(QWidget* parent) {
    const Answer answer =
        CustomRunner() ? CustomRunner()(*this, parent) : RunQtDialog(*this, parent);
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
