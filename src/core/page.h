#pragma once
// The page the user edits: the five stored colours and the background image state. A plain
// value, so that it can be compared, kept and put back (undo, the command line).

#include <string>

#include "core/color_scheme.h"

struct TPage {
    TColorScheme colors;
    // An image is in use: the preview hides its fill and the tag names the path.
    bool BackgroundImageSet = false;
    // The image file last chosen or read from a scheme; kept while no image is in use.
    std::string BackgroundImagePath;

    friend bool operator==(const TPage&, const TPage&) = default;
};

// The page of a window just started: a white background, the other four black, no image.
TPage StartPage();

// Every channel clamped into 0..255, as loading a scheme leaves the page once each colour has
// passed through the sliders.
TPage ClampedPage(TPage page);
