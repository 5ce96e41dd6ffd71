/*
 * Builds BODY tags from small schemes and compares them as whole strings. Each call passes the
 * current target, the text of the hex field, a pointer to the stored colours, whether an image is
 * in use, and its path. The hex text replaces the stored colour of the current target; the other
 * four come from the scheme.
 */
#include "core/body_tag.h"

#include <gtest/gtest.h>

namespace {

TColorScheme ClassicScheme() {
    TColorScheme s;
    s[ctBackground] = {255, 255, 255};
    s[ctText] = {0, 0, 0};
    s[ctNewLink] = {0, 0, 255};
    s[ctVisitedLink] = {128, 0, 128};
    s[ctActiveLink] = {255, 0, 0};
    return s;
}

TEST(BuildBodyTag, WritesTheFiveAttributesInTargetOrder) {
    const TColorScheme s = ClassicScheme();
    EXPECT_EQ(
        BuildBodyTag({ctBackground, "#FFFFFF", &s, false, ""}),
        R"(<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#0000FF" VLINK="#800080" ALINK="#FF0000">)");
}

// The stored background is FFFFFF and the field says FEFFFF, so the two sources can be told apart.
TEST(BuildBodyTag, CurrentTargetTakesTheHexFieldNotItsStoredColour) {
    TColorScheme s;  // all black
    s[ctBackground] = {255, 255, 255};
    EXPECT_EQ(
        BuildBodyTag({ctBackground, "#FEFFFF", &s, false, ""}),
        R"(<BODY BGCOLOR="#FEFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
    EXPECT_EQ(
        BuildBodyTag({ctText, "#0000FF", &s, false, ""}),
        R"(<BODY BGCOLOR="#FFFFFF" TEXT="#0000FF" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
}

TEST(BuildBodyTag, OutOfRangeStoredChannelsKeepTheirDigits) {
    TColorScheme s;
    // Each channel is written with at least two hex digits and no upper limit: 300 gives 12C, -1
    // gives FFFFFFFF as a 32-bit value, and 0 gives 00.
    s[ctText] = {300, -1, 0};
    EXPECT_EQ(
        BuildBodyTag({ctBackground, "#FFFFFF", &s, false, ""}),
        R"(<BODY BGCOLOR="#FFFFFF" TEXT="#12CFFFFFFFF00" LINK="#000000" VLINK="#000000" ALINK="#000000">)");
}

TEST(BuildBodyTag, BackgroundImageAttributeComesLast) {
    const TColorScheme s = ClassicScheme();
    struct Case {
        const char* path;
        const char* attribute;
    };
    // Ampersands and double quotes are escaped, even an ampersand that already starts an entity;
    // spaces, backslashes and UTF-8 bytes stay. An empty path still yields the attribute, because
    // the flag alone decides.
    const Case cases[] = {
        {R"(/home/me/My Pictures/tile.gif)", R"( Background="/home/me/My Pictures/tile.gif")"},
        {R"(C:\web\bg.bmp)", R"( Background="C:\web\bg.bmp")"},
        {"/srv/caf\xC3\xA9.gif", " Background=\"/srv/caf\xC3\xA9.gif\""},
        {"", R"( Background="")"},
        {R"(/a&b/"x".gif)", R"( Background="/a&amp;b/&quot;x&quot;.gif")"},
        {"/t/&amp;.gif", R"( Background="/t/&amp;amp;.gif")"},
    };
    const std::string base =
        R"(<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#0000FF" VLINK="#800080" ALINK="#FF0000")";
    for (const auto& c : cases) {
        EXPECT_EQ(BuildBodyTag({ctBackground, "#FFFFFF", &s, true, c.path}),
                  base + c.attribute + ">")
            << c.path;
    }
}

TEST(BuildBodyTag, ImagePathIsLeftOutWhileNoImageIsInUse) {
    const TColorScheme s = ClassicScheme();
    EXPECT_EQ(BuildBodyTag({ctBackground, "#FFFFFF", &s, false, "/x.gif"}).find("Background"),
              std::string::npos);
}

}  // namespace
