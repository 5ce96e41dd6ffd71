#include "core/page_css.h"

#include <gtest/gtest.h>

namespace {

TColorScheme StartScheme() {
    TColorScheme s;
    s[ctBackground] = {255, 255, 255};
    return s;
}

TEST(PageCss, StartSchemeRulesOneDeclarationALine) {
    const TColorScheme s = StartScheme();
    EXPECT_EQ(BuildPageCss({ctBackground, "#FFFFFF", &s, false, ""}),
              "body {\n"
              "  background-color: #FFFFFF;\n"
              "  color: #000000;\n"
              "}\n"
              "a:link {\n"
              "  color: #000000;\n"
              "}\n"
              "a:visited {\n"
              "  color: #000000;\n"
              "}\n"
              "a:active {\n"
              "  color: #000000;\n"
              "}\n");
}

TEST(PageCss, ValuesAreTheTags) {
    TColorScheme s = StartScheme();
    s[ctNewLink] = {0, 0, 255};
    s[ctVisitedLink] = {300, -1, 0};
    s[ctActiveLink] = {255, 0, 0};
    // Text is current: its working colour shows though the stored one is still black.
    EXPECT_EQ(BuildPageCss({ctText, "#336699", &s, false, ""}),
              "body {\n"
              "  background-color: #FFFFFF;\n"
              "  color: #336699;\n"
              "}\n"
              "a:link {\n"
              "  color: #0000FF;\n"
              "}\n"
              "a:visited {\n"
              "  color: #12CFFFFFFFF00;\n"
              "}\n"
              "a:active {\n"
              "  color: #FF0000;\n"
              "}\n");
}

TEST(PageCss, BackgroundImageFollowsTheColourAsACssString) {
    const TColorScheme s = StartScheme();
    struct Case {
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"/home/me/My Pictures/tile.gif", R"(/home/me/My Pictures/tile.gif)"},
        {R"(C:\web\bg.bmp)", R"(C:\\web\\bg.bmp)"},
        {R"(/a&b/"x".gif)", R"(/a&b/\"x\".gif)"},
        {"/srv/caf\xC3\xA9.gif", "/srv/caf\xC3\xA9.gif"},
        {"", ""},
        // A line break is "\A "; the space keeps "bc" out of the escape.
        {"/a\nbc.gif", R"(/a\A bc.gif)"},
        {"/a\r\n.gif", R"(/a\D \A .gif)"},
        {"/t\tx\x1F\x7F.gif", R"(/t\9 x\1F \7F .gif)"},
    };
    for (const auto& c : cases) {
        const std::string css = BuildPageCss({ctBackground, "#FFFFFF", &s, true, c.path});
        const std::string body =
            "body {\n  background-color: #FFFFFF;\n  color: #000000;\n"
            "  background-image: url(\"" +
            std::string(c.url) + "\");\n}\na:link {\n";
        EXPECT_EQ(css.substr(0, body.size()), body) << c.path;
    }
}

}  // namespace
