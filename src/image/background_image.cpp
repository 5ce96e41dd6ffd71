#include "image/background_image.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

#include "image/bitmap_reader.h"
#include "image/image_type.h"

namespace {

// The busy cursor for as long as a load decodes, also when it fails. The load never returns to
// the event loop, so no other command can start in its middle. Without a GUI application (the
// fuzzer) there is no cursor to change.
class TBusyCursor {
public:
    TBusyCursor()
        : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (active_) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    ~TBusyCursor() {
        if (active_) {
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool active_;
};

}  // namespace

// False when the file is of neither kind; the wallpaper is then left as it was.
bool TBackgroundImage::ShowImageFile(const std::string& path) {
    const TBusyCursor busy;
    switch (DetectImageType(path)) {
        case ikBitmap:
            host_.SetWallpaperBitmap(ReadBitmapFile(path));
            return true;
        case ikGif:
            host_.SetWallpaperBitmap(ReadGifFile(path));
            return true;
        case ikUnknown:
            break;
    }
    return false;
}

void TBackgroundImage::LoadBackgroundImage(const std::string& path) {
    BackgroundImagePath = path;
    if (!ShowImageFile(path)) {
        host_.ShowMessage(kCannotReadFileType);
    }
    // Also after "Cannot read file type": the path is in use all the same.
    BackgroundImageSet = true;
    host_.SetFillVisible(false);
}

void TBackgroundImage::ClearBackgroundImage() {
    BackgroundImageSet = false;
    host_.SetFillVisible(true);
}

void TBackgroundImage::SpeedButton4Click() {
    if (BackgroundImageSet) {
        ClearBackgroundImage();
    } else if (const std::optional<std::string> fileName =
                   host_.ExecuteOpenImgDialog(BackgroundImagePath)) {
        host_.StoreWorkingColor();
        LoadBackgroundImage(*fileName);
    }
    host_.RefreshColors();
}
