// The decoder's peak heap use, counted by replacing the global allocation functions in this test
// program: a load costs the first image's bitmap plus a small constant, however long the file.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gif/gif_file.h"
#include "support/temp_files.h"

namespace {

// Each block carries its size in front, so that a delete without one can be counted too.
constexpr std::size_t kHeader = alignof(std::max_align_t);
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t live = g_live += size;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

void Release(void* p) {
    if (p == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    g_live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

// The most heap in use at once during `call`, beyond what was in use before it.
template <class Call>
std::size_t PeakBytesOf(Call&& call) {
    const std::size_t before = g_live.load();
    g_peak = before;
    call();
    return g_peak.load() - before;
}

using Bytes = std::string;

void Word(Bytes& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// An image of `width` x `height` pixels whose data is all literal codes at minimum code size 8
// with a clear code before every 254th, so each code stays 9 bits; the pixels come out in
// sub-blocks of 255 bytes.
void AddImage(Bytes& out, int width, int height, bool interlaced) {
    out.push_back(0x2C);
    Word(out, 0);
    Word(out, 0);
    Word(out, width);
    Word(out, height);
    out.push_back(interlaced ? 0x40 : 0);
    out.push_back(8);
    std::string data;
    std::uint32_t buffer = 0;
    unsigned held = 0;
    const auto put = [&](unsigned code) {
        buffer |= code << held;
        held += 9;
        while (held >= 8) {
            data.push_back(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            held -= 8;
        }
    };
    const long pixels = static_cast<long>(width) * height;
    for (long i = 0; i < pixels; ++i) {
        if (i % 254 == 0) {
            put(256);
        }
        put(static_cast<unsigned>(i * 7) & 0xFF);
    }
    put(257);
    if (held > 0) {
        data.push_back(static_cast<char>(buffer));
    }
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<char>(n));
        out.append(data, at, n);
    }
    out.push_back(0);
}

Bytes Animation(int first_width, int first_height, bool interlaced, int later_frames) {
    Bytes out = "GIF89a";
    Word(out, 256);
    Word(out, 256);
    out.push_back(static_cast<char>(0xF7));  // a global table of 256 colours
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<char>(i));
        out.push_back(static_cast<char>(255 - i));
        out.push_back(static_cast<char>(i / 2));
    }
    AddImage(out, first_width, first_height, interlaced);
    for (int i = 0; i < later_frames; ++i) {
        AddImage(out, 256, 256, false);
    }
    out.push_back(0x3B);
    return out;
}

constexpr std::size_t kConstant = 64 * 1024;

TEST(GifMemory, LaterFramesAndTheFileCostNothingBeyondTheFirstBitmap) {
    struct Case {
        int width;
        int height;
        bool interlaced;
    };
    tintorel_test::TempDir dir;
    for (const Case c : {Case{16, 16, false}, Case{300, 200, true}}) {
        // About 5 MiB of later frames: a copy of the file, or a kept frame, exceeds the bound.
        const Bytes file = Animation(c.width, c.height, c.interlaced, 70);
        ASSERT_GT(file.size(), 4u * 1024 * 1024);
        const std::string path = dir.Write("animation.gif", file);
        const std::size_t bitmap = std::size_t{4} * c.width * c.height;
        const std::size_t peak = PeakBytesOf([&] {
            TGifFile gif;
            gif.LoadFromFile(path);
            EXPECT_EQ(gif.ImageCount(), 71);
            const TGifBitmap taken = gif.TakeBitmap();
            EXPECT_EQ(taken.Width, c.width);
        });
        EXPECT_GE(peak, bitmap);
        EXPECT_LE(peak, bitmap + kConstant) << c.width << " x " << c.height;
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
