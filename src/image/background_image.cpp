#include "image/background_image.h"

#include <QImage>

#include "core/color_editor.h"
#include "core/page.h"
#include "image/bitmap_reader.h"

namespace {

// Busy for as long as a load decodes, also when it fails.
class TBusy {
public:
    explicit TBusy(BackgroundImageHost& host) : host_(host) { host_.SetBusy(true); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    ~TBusy() { host_.SetBusy(false); }

private:
    BackgroundImageHost& host_;
};

}  // namespace

// False when the file is of neither kind; the wallpaper is then left as it was.
bool TBackgroundImage::ShowImageFile(const std::string& path) {
    const TBusy busy(host_);
    const std::optional<QImage> picture = ReadImageFile(path);
    if (!picture) {
        return false;
    }
    host_.SetWallpaperBitmap(*picture);
    wallpaperPath_ = path;
    return true;
}

void TBackgroundImage::LoadBackgroundImage(const std::string& path) {
    TPage& page = editor_.Page();
    page.BackgroundImagePath = path;
    if (!ShowImageFile(path)) {
        host_.ShowMessage(kCannotReadFileType);
    }
    // Also after "Cannot read file type": the path is in use all the same.
    page.BackgroundImageSet = true;
    host_.SetFillVisible(false);
}

void TBackgroundImage::ClearBackgroundImage() {
    editor_.Page().BackgroundImageSet = false;
    host_.SetFillVisible(true);
}

void TBackgroundImage::ShowWallpaperOf(const TPage& page) {
    if (page.BackgroundImageSet && page.BackgroundImagePath != wallpaperPath_) {
        ShowImageFile(page.BackgroundImagePath);
    }
}

void TBackgroundImage::SpeedButton4Click() {
    const TPage& page = editor_.Page();
    if (page.BackgroundImageSet) {
        ClearBackgroundImage();
    } else if (const std::optional<std::string> fileName =
                   host_.ExecuteOpenImgDialog(page.BackgroundImagePath)) {
        UseImageFile(*fileName);
        return;
    }
    host_.RefreshColors();
}

void TBackgroundImage::UseImageFile(const std::string& path) {
    editor_.StoreWorkingColor();
    LoadBackgroundImage(path);
    host_.RefreshColors();
}
