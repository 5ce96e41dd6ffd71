/*
 * Writes the page's colours and background image as a style sheet. BuildPageCss picks the spelling
 * of each colour by format in one place, then appends the body rule and the three link rules. The
 * Properties format puts the values in a :root rule first and has the other rules refer to them.
 * An image path is made absolute, then encoded as a file URL.
 */
#include "core/page_css.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "core/contrast.h"
#include "core/number_format.h"

namespace {

void AppendRule(std::string& css, std::string_view selector, const std::string& declarations) {
    css += selector;
    css += " {\n";
    css += declarations;
    css += "}\n";
}

std::string Declaration(std::string_view property, const std::string& value) {
    return "  " + std::string(property) + ": " + value + ";\n";
}

// Indexed by TColorTarget, so the order must match the values of that enum.
constexpr std::array<std::string_view, 5> kPropertyNames = {
    "--page-background", "--page-text", "--page-link", "--page-visited", "--page-active"};

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string WorkingDirectory() {
    // The error_code overload reports failure instead of throwing; "/" then still gives
    // AbsolutePath an absolute start.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string("/") : here.string();
}

}  // namespace

std::string FileUrlOfPath(std::string_view absolutePath) {
    std::string url = "file://";
    // Room for the worst case, where each byte becomes three characters.
    url.reserve(url.size() + absolutePath.size() * 3);
    for (char ch : absolutePath) {
        // Where char is signed, a byte such as 0xC3 would reach HexPair as a negative number and
        // come out as eight digits. Encoding goes byte by byte, so a space becomes "%20" and a
        // UTF-8 "é" becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            url += ch;
        } else {
            url += '%';
            url += HexPair(c);
        }
    }
    return url;
}

std::string AbsolutePath(std::string_view path, std::string_view directory) {
    if (path.starts_with('/')) {
        return std::string(path);
    }
    // A plain join: "." and ".." parts stay in the path.
    std::string out(directory);
    if (!out.ends_with('/')) {
        out += '/';
    }
    return out + std::string(path);
}

std::string BuildPageCss(const BodyTagInput& in, CssFormat format) {
    const PageColors colors = PageColorsOf(in);
    auto value = [&](TColorTarget t) {
        switch (format) {
            case CssFormat::Hex:
                return TagColorValue(in, t);
            case CssFormat::Properties:
                return "var(" + std::string(kPropertyNames[t]) + ")";
            default:
                return CssColor(colors[t], format);
        }
    };
    std::string css;
    if (format == CssFormat::Properties) {
        std::string properties;
        for (TColorTarget t : kColorTargets) {
            properties += Declaration(kPropertyNames[t], TagColorValue(in, t));
        }
        AppendRule(css, ":root", properties);
    }
    std::string body =
        Declaration("background-color", value(ctBackground)) + Declaration("color", value(ctText));
    if (in.imageSet) {
        // A URL, not the path: a browser reads url() as a URL, where "#", "?", "%" and "\" mean
        // something else. Percent-encoded, it needs no CSS escape either.
        const std::string url = FileUrlOfPath(AbsolutePath(in.imagePath, WorkingDirectory()));
        body += Declaration("background-image", "url(\"" + url + "\")");
    }
    AppendRule(css, "body", body);
    // The link rules have equal specificity, so the later one wins; a:active must stay last to
    // show on visited and unvisited links alike.
    AppendRule(css, "a:link", Declaration("color", value(ctNewLink)));
    AppendRule(css, "a:visited", Declaration("color", value(ctVisitedLink)));
    AppendRule(css, "a:active", Declaration("color", value(ctActiveLink)));
    return css;
}
