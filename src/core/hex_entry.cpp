#include "core/hex_entry.h"

namespace {

// UTF-8 continuation bytes carry on the character before them.
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::array<std::string, 6> HexEntryCharacters(std::string_view text) {
    // The hex field shows "#RRGGBB"; taking its text as it stands reads the digits after "#".
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    std::array<std::string, 6> characters;
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(text[i]) && i > 0 && ++index == characters.size()) {
            break;
        }
        characters[index] += text[i];
    }
    return characters;
}
