#include "scheme/scheme_commands.h"

#include <array>

#include "scheme/scheme_file.h"

namespace {

// The walk after a load ends on the background so that it is current, whatever was before.
constexpr std::array<TColorTarget, 5> kLoadWalk = {ctText, ctNewLink, ctVisitedLink, ctActiveLink,
                                                   ctBackground};

}  // namespace

void SaveScheme(SchemeHost& host, const std::string& fileName) {
    host.StoreWorkingColor();
    WriteSchemeLines(fileName, host.StoredColors(), host.BackgroundImageSet(),
                     host.BackgroundImagePath());
}

void LoadScheme(SchemeHost& host, const std::string& fileName) {
    if (const auto imagePath = ReadSchemeLines(fileName, host.StoredColors())) {
        host.LoadBackgroundImage(*imagePath);
    } else {
        host.ClearBackgroundImage();
    }
    host.LoadWorkingColor();
    // Every stored channel passes once through the sliders, which clamp it into 0..255.
    for (TColorTarget target : kLoadWalk) {
        host.SelectTarget(target);
    }
    host.RefreshColors();
}

void SaveColorsAs(SchemeHost& host) {
    if (const auto fileName = host.ExecuteSaveDialog()) {
        SaveScheme(host, *fileName);
    }
}

void SaveColors(SchemeHost& host) {
    const std::string fileName = host.SaveDialogFileName();
    if (fileName.empty()) {
        SaveColorsAs(host);
    } else {
        SaveScheme(host, fileName);
    }
}

void LoadColors(SchemeHost& host) {
    if (const auto fileName = host.ExecuteOpenDialog()) {
        LoadScheme(host, *fileName);
    }
}
