// The type check and the load of a background image on arbitrary file contents: only the
// program's own failures may come out. The first byte names the file: odd ".gif", even ".bmp",
// so GIF files ("G") and bitmaps ("B") taken as seeds land on their own decoder.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/errors.h"
#include "gif/gif_file.h"
#include "image/bitmap_reader.h"
#include "image/image_type.h"

namespace {

std::filesystem::path& WorkDir() {
    static std::filesystem::path dir;
    return dir;
}

void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(WorkDir(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "image_load_fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    WorkDir() = pattern;
    std::atexit(RemoveWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string path =
        (WorkDir() / ((data[0] & 1) != 0 ? "input.gif" : "input.bmp")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::abort();
        }
    }
    try {
        switch (DetectImageType(path)) {
            case ikBitmap:
                ReadBitmapFile(path);
                break;
            case ikGif:
                ReadGifFile(path);
                break;
            case ikUnknown:
                break;
        }
    } catch (const Exception&) {
    } catch (const EGifException&) {
    } catch (const EGifRangeError&) {
    } catch (const EGifOpenError&) {
    }
    std::filesystem::remove(path);
    return 0;
}
