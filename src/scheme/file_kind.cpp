/*
 * Classifies a path by its extension text alone.
 */
#include "scheme/file_kind.h"

#include <string>

#include "image/image_type.h"

TFileKind FileKindOf(std::string_view path) {
    // Folded to upper case first, so the literals compared below must be upper case, dot included.
    const std::string extension = UpperFileExt(path);
    if (extension == ".TNR") {
        return TFileKind::Scheme;
    }
    if (extension == ".BMP" || extension == ".GIF") {
        return TFileKind::Image;
    }
    return TFileKind::Other;
}
