#pragma once
// The background image: loading and removing it, and the toggle of SpeedButton4. Whether one is
// in use and its path belong to the page the colour editor holds; the pixels go to the preview.
// What only a window can do (the preview, dialogs, boxes, the cursor) goes through
// BackgroundImageHost.

#include <optional>
#include <string>

class QImage;
class TColorEditor;
struct TPage;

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

    // The fill is visible exactly when the page's BackgroundImageSet is false. Its
    // BackgroundImagePath is also the name OpenImg opens with; nothing clears it.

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
    // Before `page` is put back (an undo or redo): decodes its image into the wallpaper again
    // when it is in use and the wallpaper holds another file's picture. A file of neither kind
    // shows no message and leaves the wallpaper; failures as LoadBackgroundImage's.
    void ShowWallpaperOf(const TPage& page);

private:
    bool ShowImageFile(const std::string& path);

    TColorEditor& editor_;
    BackgroundImageHost& host_;
    std::string wallpaperPath_;  // the file whose picture the wallpaper holds
};
