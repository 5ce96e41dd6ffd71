#include "core/page_css.h"

#include "core/number_format.h"

namespace {

void AppendRule(std::string& css, std::string_view selector, const std::string& declarations) {
    css += selector;
    css += " {\n";
    css += declarations;
    css += "}\n";
}

std::string ColorDeclaration(std::string_view property, const std::string& value) {
    return "  " + std::string(property) + ": " + value + ";\n";
}

}  // namespace

std::string EscapeCssString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            // A control character cannot stand in a CSS string: it goes as a hex escape, and
            // the space ends the escape so a following hex digit is not taken into it.
            out += '\\';
            out += IntToHex(c, 1);
            out += ' ';
        } else {
            out += ch;
        }
    }
    return out;
}

std::string BuildPageCss(const BodyTagInput& in) {
    std::string body = ColorDeclaration("background-color", TagColorValue(in, ctBackground)) +
                       ColorDeclaration("color", TagColorValue(in, ctText));
    if (in.imageSet) {
        body += "  background-image: url(\"" + EscapeCssString(in.imagePath) + "\");\n";
    }
    std::string css;
    AppendRule(css, "body", body);
    AppendRule(css, "a:link", ColorDeclaration("color", TagColorValue(in, ctNewLink)));
    AppendRule(css, "a:visited", ColorDeclaration("color", TagColorValue(in, ctVisitedLink)));
    AppendRule(css, "a:active", ColorDeclaration("color", TagColorValue(in, ctActiveLink)));
    return css;
}
