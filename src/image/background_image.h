#pragma once
// The background image: whether one is in use and its path, loading and removing it, and the
// toggle of SpeedButton4. What only a window can do (the preview, dialogs, boxes, the cursor)
// goes through BackgroundImageHost.

#include <optional>
#include <string>

#include "image/image_pixels.h"

class QImage;
class TColorEditor;

// The OpenImg dialog's filter.
inline constexpr const char* kOpenImgFilter =
    "All Files (*.bmp;*.gif)|*.bmp;*.gif|Compuserve gif (*.gif)|*.gif|Bitmap Files (*.bmp)|*.bmp";
// Shown when the type check classes a file as neither kind; no failure.
inline constexpr const char* kCannotReadFileType = "Cannot read file type";

class BackgroundImageHost {
public:
    virtual ~BackgroundImageHost() = default;

    virtual void RefreshColors() = 0;
    // The preview: show or hide the fill; give the wallpaper its own copy of a bitmap.
    virtual void SetFillVisible(bool visible) = 0;
    virtual void SetWallpaperBitmap(const QImage& bitmap) = 0;
    // A plain message box (OK button, no icon, the application's title); returns once closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // Runs OpenImg opening with `fileName`: the confirmed name, or nothing when cancelled.
    virtual std::optional<std::string> ExecuteOpenImgDialog(const std::string& fileName) = 0;
    // Shows that a load is under way (true) or over (false); a load never returns to the event
    // loop, so nothing else can start in its middle.
    virtual void SetBusy(bool busy) = 0;
};

class TBackgroundImage {
public:
    TBackgroundImage(TColorEditor& editor, BackgroundImageHost& host)
        : editor_(editor), host_(host) {}

    // The fill is visible exactly when BackgroundImageSet is false. The path is also the name
    // OpenImg opens with; nothing clears it.
    bool BackgroundImageSet = false;
    std::string BackgroundImagePath;
    // The alpha plane of the bitmap the wallpaper was last given (empty for a GIF and an opaque
    // bitmap): the preview tiles the picture alone, the contrast check paints it as a browser.
    AlphaPlane WallpaperAlpha;

    // Sets the path first, then decodes the file into the wallpaper (a file of neither kind
    // shows "Cannot read file type" instead) and marks the image in use. A failure (EInOutError,
    // the bitmap reader's or the GIF decoder's) leaves the flag, fill and wallpaper unchanged.
    void LoadBackgroundImage(const std::string& path);
    // Marks no image in use and shows the fill; the path and the wallpaper stay.
    void ClearBackgroundImage();
    // Removes the image in use, or asks for one and uses it; then refreshes, unless the load
    // raised a failure.
    void SpeedButton4Click();
    // A file the user chose: stores the working colour, loads the file in place of any image
    // in use, then refreshes unless the load raised a failure.
    void UseImageFile(const std::string& path);

private:
    bool ShowImageFile(const std::string& path);

    TColorEditor& editor_;
    BackgroundImageHost& host_;
};
