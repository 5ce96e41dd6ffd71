#pragma once
// The page's CSS: the same five colours and image as its BODY tag, as style rules.

#include <string>
#include <string_view>

#include "core/body_tag.h"

// body, a:link, a:visited and a:active rules, one declaration a line, ending in a newline.
std::string BuildPageCss(const BodyTagInput& in);

// `text` as the inside of a double-quoted CSS string.
std::string EscapeCssString(std::string_view text);
