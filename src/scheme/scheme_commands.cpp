#include "scheme/scheme_commands.h"

#include <array>

#include "core/color_editor.h"
#include "image/background_image.h"
#include "scheme/scheme_file.h"

namespace {

// The walk after a load ends on the background so that it is current, whatever was before.
constexpr std::array<TColorTarget, 5> kLoadWalk = {ctText, ctNewLink, ctVisitedLink, ctActiveLink,
                                                   ctBackground};

}  // namespace

void TSchemeCommands::SaveScheme(const std::string& fileName) {
    editor_.StoreWorkingColor();
    const TPage& page = editor_.Page();
    WriteSchemeLines(fileName, page.colors, page.BackgroundImageSet, page.BackgroundImagePath);
}

void TSchemeCommands::LoadScheme(const std::string& fileName) {
    if (const auto imagePath = ReadSchemeLines(fileName, editor_.StoredColors())) {
        image_.LoadBackgroundImage(*imagePath);
    } else {
        image_.ClearBackgroundImage();
    }
    editor_.LoadWorkingColor();
    // Every stored channel passes once through the working colour, which clamps it into 0..255.
    for (TColorTarget target : kLoadWalk) {
        editor_.SelectTarget(target);
    }
    host_.RefreshColors();
}

void TSchemeCommands::SaveColorsAs() {
    if (const auto fileName = host_.ExecuteSaveDialog()) {
        SaveScheme(*fileName);
    }
}

void TSchemeCommands::SaveColors() {
    const std::string fileName = host_.SaveDialogFileName();
    if (fileName.empty()) {
        SaveColorsAs();
    } else {
        SaveScheme(fileName);
    }
}

void TSchemeCommands::LoadColors() {
    if (const auto fileName = host_.ExecuteOpenDialog()) {
        LoadScheme(*fileName);
    }
}
