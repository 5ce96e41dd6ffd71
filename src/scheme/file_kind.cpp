#include "scheme/file_kind.h"

#include <cctype>
#include <string>

#include "image/image_type.h"

TFileKind FileKindOf(std::string_view path) {
    std::string extension(ExtractFileExt(path));
    for (char& c : extension) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (extension == ".TNR") {
        return TFileKind::Scheme;
    }
    if (extension == ".BMP" || extension == ".GIF") {
        return TFileKind::Image;
    }
    return TFileKind::Other;
}
