#include "image/background_image.h"

#include <QImage>

#include "core/color_editor.h"
#include "image/bitmap_reader.h"
#include "image/image_type.h"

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
    switch (DetectImageType(path)) {
        case ikBitmap: {
            TBitmapImage decoded = DecodeBitmapFile(path);
            host_.SetWallpaperBitmap(decoded.bitmap);
            WallpaperAlpha = std::move(decoded.alpha);
            return true;
        }
        case ikGif:
            host_.SetWallpaperBitmap(ReadGifFile(path));
            WallpaperAlpha.clear();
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
