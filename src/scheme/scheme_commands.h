#pragma once
// Save Colors, Save Colors As and Load Colors: the colour editor and the background image
// written to and read from a scheme file. What only a window can do goes through SchemeHost.

#include <optional>
#include <string>

class TBackgroundImage;
class TColorEditor;

class SchemeHost {
public:
    virtual ~SchemeHost() = default;

    // Shows the working colour, the read-outs and the tag.
    virtual void RefreshColors() = 0;
    // The save dialog's current name, empty until its own dialog was first confirmed.
    virtual std::string SaveDialogFileName() const = 0;
    // Run the save or open dialog: the confirmed name, or nothing when cancelled.
    virtual std::optional<std::string> ExecuteSaveDialog() = 0;
    virtual std::optional<std::string> ExecuteOpenDialog() = 0;
};

class TSchemeCommands {
public:
    TSchemeCommands(TColorEditor& editor, TBackgroundImage& image, SchemeHost& host)
        : editor_(editor), image_(image), host_(host) {}

    // Stores the working colour, then writes the scheme to `fileName`.
    void SaveScheme(const std::string& fileName);
    // Reads `fileName` into the stored colours and the image state, then shows the scheme with
    // the background as the current target. A failure ends it where it arose.
    void LoadScheme(const std::string& fileName);

    void SaveColorsAs();  // SaveAs1Click, SpeedButton2Click
    void SaveColors();    // Save1Click
    void LoadColors();    // loadColors1Click, SpeedButton3Click

private:
    TColorEditor& editor_;
    TBackgroundImage& image_;
    SchemeHost& host_;
};
