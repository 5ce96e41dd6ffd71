/*
 * Compares the style sheet built from a colour scheme with the expected text, mostly in full, so
 * order, spacing and line ends count. Each input names a current target with its working colour as
 * hex text, a pointer to the stored scheme, and an image flag and path. The working colour
 * replaces the stored colour of that target, while the other targets are read from the scheme. The
 * later tests run inputs through the different output formats, and others check the helpers that
 * turn an image path into a URL.
 */
#include "core/page_css.h"

#include <gtest/gtest.h>

namespace {

// Sets the background alone; the #000000 expected for the other targets comes from the scheme's
// default colours.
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
    // Stored channels are not clamped: each is written as a hex pair of at least two digits, so
    // 300, -1 and 0 become 12C, FFFFFFFF and 00, joined to #12CFFFFFFFF00.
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

TEST(PageCss, BackgroundImageIsAPercentEncodedFileUrl) {
    const TColorScheme s = StartScheme();
    struct Case {
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"/home/me/My Pictures/tile.gif", "file:///home/me/My%20Pictures/tile.gif"},
        {"/srv/caf\xC3\xA9.gif", "file:///srv/caf%C3%A9.gif"},
        // A byte that is not UTF-8 keeps its value.
        {"/srv/caf\xE9.gif", "file:///srv/caf%E9.gif"},
        // Nothing can end the string, the url() or a <style> block, or start a fragment or a
        // query.
        {"/a\"b\\c#d%e\tf</style>.gif", "file:///a%22b%5Cc%23d%25e%09f%3C/style%3E.gif"},
        {"/a?b&c=d;e:f'g(h)i.gif", "file:///a%3Fb%26c%3Dd%3Be%3Af%27g%28h%29i.gif"},
        {"/a\nb\r.gif", "file:///a%0Ab%0D.gif"},
        {"/keep-these._~/AZaz09.gif", "file:///keep-these._~/AZaz09.gif"},
    };
    for (const auto& c : cases) {
        const std::string css = BuildPageCss({ctBackground, "#FFFFFF", &s, true, c.path});
        // The expected text runs on into the a:link rule, so it also proves that the image is the
        // last declaration of the body rule. The rest of the sheet is left out of the comparison.
        const std::string body =
            "body {\n  background-color: #FFFFFF;\n  color: #000000;\n"
            "  background-image: url(\"" +
            std::string(c.url) + "\");\n}\na:link {\n";
        EXPECT_EQ(css.substr(0, body.size()), body) << c.path;
        EXPECT_EQ(FileUrlOfPath(c.path), c.url);
    }
}

TEST(PageCss, ARelativeImagePathIsTakenFromTheWorkingDirectory) {
    // The directory is joined with exactly one slash, also when it is the root; a path that begins
    // with a slash ignores it.
    EXPECT_EQ(AbsolutePath("tile.gif", "/home/me"), "/home/me/tile.gif");
    EXPECT_EQ(AbsolutePath("pics/tile.gif", "/"), "/pics/tile.gif");
    EXPECT_EQ(AbsolutePath("/srv/tile.gif", "/home/me"), "/srv/tile.gif");
    // A name written on another system stays one name.
    EXPECT_EQ(FileUrlOfPath(AbsolutePath(R"(C:\web\bg.bmp)", "/home/me")),
              "file:///home/me/C%3A%5Cweb%5Cbg.bmp");
}

TEST(PageCss, EveryFormHasTheSameRulesAndImage) {
    TColorScheme s = StartScheme();
    s[ctNewLink] = {0x33, 0x66, 0x99};
    const BodyTagInput in{ctText, "#777777", &s, true, "/srv/t.gif"};
    EXPECT_EQ(BuildPageCss(in, CssFormat::Hex), BuildPageCss(in));
    EXPECT_EQ(BuildPageCss(in, CssFormat::Rgb),
              "body {\n"
              "  background-color: rgb(255, 255, 255);\n"
              "  color: rgb(119, 119, 119);\n"
              "  background-image: url(\"file:///srv/t.gif\");\n"
              "}\n"
              "a:link {\n"
              "  color: rgb(51, 102, 153);\n"
              "}\n"
              "a:visited {\n"
              "  color: rgb(0, 0, 0);\n"
              "}\n"
              "a:active {\n"
              "  color: rgb(0, 0, 0);\n"
              "}\n");
    const std::string hsl = BuildPageCss(in, CssFormat::Hsl);
    // A grey has no hue or saturation, so both are written as 0; its lightness is 119 / 255 =
    // 46.67%.
    EXPECT_NE(hsl.find("  color: hsl(0, 0%, 46.67%);\n"), std::string::npos) << hsl;
    // With red 0.2, green 0.4 and blue 0.6, lightness is (0.6 + 0.2) / 2 = 40%, saturation 0.4 /
    // 0.8 = 50% and hue 60 * (4 - 0.2 / 0.4) = 210.
    EXPECT_NE(hsl.find("  color: hsl(210, 50%, 40%);\n"), std::string::npos) << hsl;
    const std::string oklch = BuildPageCss(in, CssFormat::Oklch);
    // White must come out with a chroma and hue of plain 0, without decimals or rounding residue
    // from the conversion.
    EXPECT_NE(oklch.find("  background-color: oklch(100% 0 0);\n"), std::string::npos) << oklch;
    EXPECT_NE(oklch.find("  color: oklch(49.93% 0.0987 250.43);\n"), std::string::npos) << oklch;
}

TEST(PageCss, CustomPropertiesDeclareTheColoursOnceAndTheRulesUseThem) {
    TColorScheme s = StartScheme();
    s[ctVisitedLink] = {300, -1, 0};  // written as the tag writes it
    EXPECT_EQ(BuildPageCss({ctNewLink, "#0000FF", &s, false, ""}, CssFormat::Properties),
              ":root {\n"
              "  --page-background: #FFFFFF;\n"
              "  --page-text: #000000;\n"
              "  --page-link: #0000FF;\n"
              "  --page-visited: #12CFFFFFFFF00;\n"
              "  --page-active: #000000;\n"
              "}\n"
              "body {\n"
              "  background-color: var(--page-background);\n"
              "  color: var(--page-text);\n"
              "}\n"
              "a:link {\n"
              "  color: var(--page-link);\n"
              "}\n"
              "a:visited {\n"
              "  color: var(--page-visited);\n"
              "}\n"
              "a:active {\n"
              "  color: var(--page-active);\n"
              "}\n");
}

}  // namespace
