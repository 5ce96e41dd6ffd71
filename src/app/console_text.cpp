#include "app/console_text.h"

#include <cstdint>

#include "core/number_format.h"

namespace {

// The C escapes a reader knows at sight; every other control byte is a "\x" escape.
struct NamedEscape {
    char byte;
    char letter;
};
constexpr NamedEscape kNamedEscapes[] = {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'},
                                         {'\v', 'v'}, {'\f', 'f'}, {'\r', 'r'}, {'\\', '\\'}};

void AppendHex(std::string& out, unsigned char byte) {
    out += "\\x";
    out += HexPair(byte);
}

void AppendEscaped(std::string& out, unsigned char byte) {
    for (const NamedEscape& e : kNamedEscapes) {
        if (static_cast<unsigned char>(e.byte) == byte) {
            out += '\\';
            out += e.letter;
            return;
        }
    }
    AppendHex(out, byte);
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 where none starts
// there (a stray continuation byte, an overlong form, a surrogate, a cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view text, std::uint32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < min || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

}  // namespace

std::string ConsoleEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(text, codePoint);
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
        if (length == 0) {
            AppendHex(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        } else if (control || codePoint == '\\') {
            // A C1 control is written byte by byte, as the file holds it.
            for (std::size_t i = 0; i < length; ++i) {
                AppendEscaped(out, static_cast<unsigned char>(text[i]));
            }
            text.remove_prefix(length);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}
