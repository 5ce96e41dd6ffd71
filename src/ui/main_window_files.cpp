// Loading and saving schemes, the background image, and the files the window opens: named on
// the command line or dropped on it.
#include "ui/main_window.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <optional>

#include "scheme/file_kind.h"
#include "shell/error_box.h"
#include "ui/main_window_parts.h"

using namespace form1;

namespace {

// The one local file of a kind the window opens, or nothing for any other drag.
std::optional<std::string> OpenableFile(const QMimeData* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    // A drag from another program fetches its list from the source on each call.
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    std::string path = LocalPath(urls.front().toLocalFile());
    if (FileKindOf(path) == TFileKind::Other) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

void TForm1::loadColors1Click() {
    const PageChange change(*this);
    schemes_.LoadColors();
}

void TForm1::Save1Click() {
    schemes_.SaveColors();
}

void TForm1::SaveAs1Click() {
    schemes_.SaveColorsAs();
}

void TForm1::SpeedButton4Click() {
    const PageChange change(*this);
    image_.SpeedButton4Click();
}

bool TForm1::OpenFile(const std::string& path) {
    const PageChange change(*this);
    switch (FileKindOf(path)) {
        case TFileKind::Scheme:
            schemes_.LoadScheme(path);
            return true;
        case TFileKind::Image:
            image_.UseImageFile(path);
            return true;
        case TFileKind::Other:
            break;
    }
    return false;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    TakeFileDrop(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    TakeFileDrop(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    TakeFileDrop(event);
}

void TForm1::TakeFileDrop(QDropEvent* event) {
    const std::optional<std::string> path = OpenableFile(event->mimeData());
    // A copy only: a source offered a move would delete the file once the drop is accepted.
    if (!path || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop has returned: a box shown inside it would hold the dragging
        // program until it closes.
        QTimer::singleShot(0, this,
                           [this, file = *path] { GuardHandler([&] { OpenFile(file); }); });
    }
}
