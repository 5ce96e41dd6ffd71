#pragma once
// The page's CSS: the same five colours and image as its BODY tag, as style rules.

#include <string>
#include <string_view>

#include "core/body_tag.h"
#include "core/css_color.h"

// body, a:link, a:visited and a:active rules, one declaration a line, ending in a newline. The
// custom-properties form first declares the five colours on :root and the rules use them. A
// relative image path is taken from the working directory, as the image was opened.
std::string BuildPageCss(const BodyTagInput& in, CssFormat format = CssFormat::Hex);

// "file:///..." for an absolute path: every byte but the unreserved ones and "/" as "%XX", so
// any name loads, bytes that are not UTF-8 included, and nothing in it can end a string, a
// url() or a <style> block.
std::string FileUrlOfPath(std::string_view absolutePath);

// `path` when it begins with "/", else `path` under `directory`.
std::string AbsolutePath(std::string_view path, std::string_view directory);
