/*
 * Builds the tag as a single string: each target in kColorTargets order becomes a quoted
 * attribute, and the image path follows when one is set. The current target's value is copied from
 * the hex field as it stands, the others are formatted from their stored channels. Only the path
 * goes through EscapeAttribute.
 */
#include "core/body_tag.h"

#include <array>

#include "core/number_format.h"

namespace {

// Indexed by the value of TColorTarget, so the order must follow that enum: ctVisitedLink is 3 and
// picks VLINK.
constexpr std::array<std::string_view, 5> kAttributeNames = {"BGCOLOR", "TEXT", "LINK", "VLINK",
                                                             "ALINK"};

std::string StoredValue(const TStoredColor& c) {
    return "#" + HexPair(c.Red) + HexPair(c.Green) + HexPair(c.Blue);
}

}  // namespace

std::string EscapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string TagColorValue(const BodyTagInput& in, TColorTarget target) {
    // `stored` is dereferenced for every target but the current one, so BuildBodyTag, which walks
    // all five, needs it non-null.
    return target == in.current ? std::string(in.currentValue) : StoredValue((*in.stored)[target]);
}

std::string BuildBodyTag(const BodyTagInput& in) {
    std::string tag = "<BODY";
    for (TColorTarget t : kColorTargets) {
        tag += ' ';
        tag += kAttributeNames[static_cast<std::size_t>(t)];
        tag += "=\"";
        tag += TagColorValue(in, t);
        tag += '"';
    }
    if (in.imageSet) {
        tag += " Background=\"";
        tag += EscapeAttribute(in.imagePath);
        tag += '"';
    }
    tag += '>';
    return tag;
}
