#pragma once
// Assembles the HTML BODY start tag from the five colours and the background image.

#include <string>
#include <string_view>

#include "core/color_scheme.h"

struct BodyTagInput {
    TColorTarget current = ctBackground;
    std::string_view currentValue;         // the hex field's text, used for the current target
    const TColorScheme* stored = nullptr;  // the other four targets' colours
    bool imageSet = false;
    std::string_view imagePath;
};

std::string BuildBodyTag(const BodyTagInput& in);

// One target's value as the tag writes it: the hex field's text for the current target, "#" and
// the stored channels' hex pairs for the others.
std::string TagColorValue(const BodyTagInput& in, TColorTarget target);

// The path goes into a quoted attribute of someone's page: only "&" and '"' are written as
// entities, every other character stays as it is.
std::string EscapeAttribute(std::string_view text);
