#pragma once
// Save Colors, Save Colors As and Load Colors, against the few things of the main window they
// need. No Qt: the window implements SchemeHost.

#include <optional>
#include <string>

#include "core/color_scheme.h"

class SchemeHost {
public:
    virtual ~SchemeHost() = default;

    virtual TColorScheme& StoredColors() = 0;
    virtual bool BackgroundImageSet() const = 0;
    virtual std::string BackgroundImagePath() const = 0;
    virtual void StoreWorkingColor() = 0;
    virtual void LoadWorkingColor() = 0;
    virtual void SelectTarget(TColorTarget target) = 0;
    virtual void RefreshColors() = 0;
    // Remembers the path, then decodes it; may throw the image failures.
    virtual void LoadBackgroundImage(const std::string& path) = 0;
    virtual void ClearBackgroundImage() = 0;

    // The save dialog's current name, empty until its own dialog was first confirmed.
    virtual std::string SaveDialogFileName() const = 0;
    // Run the save or open dialog: the confirmed name, or nothing when cancelled.
    virtual std::optional<std::string> ExecuteSaveDialog() = 0;
    virtual std::optional<std::string> ExecuteOpenDialog() = 0;
};

// Stores the working colour, then writes the scheme to `fileName`.
void SaveScheme(SchemeHost& host, const std::string& fileName);
// Reads `fileName` into the stored colours and the image state, then shows the scheme with the
// background as the current target.
void LoadScheme(SchemeHost& host, const std::string& fileName);

void SaveColorsAs(SchemeHost& host);  // SaveAs1Click, SpeedButton2Click
void SaveColors(SchemeHost& host);    // Save1Click
void LoadColors(SchemeHost& host);    // loadColors1Click, SpeedButton3Click
