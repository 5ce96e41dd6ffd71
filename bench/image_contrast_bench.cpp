// The image rows of the contrast check over a 12-megapixel photo-like 24-bit bitmap:
// - one colour change, the search over the sorted luminances against the walk over every pixel;
// - opening the Contrast window (counting the image's luminances once, then the first measure)
//   against decoding the bitmap file.
// Prints each ratio of the median times beside its goal.

#include <benchmark/benchmark.h>

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/contrast.h"
#include "image/bitmap_reader.h"
#include "image/painted_image.h"
#include "photo_bitmap.h"
#include "recording_reporter.h"

namespace {

// A slider step costs about a millisecond; the Contrast window may add half of that, so the
// image rows' share of a step must stay a small part of one walk over the photo.
constexpr double kSearchGoal = 0.01;
constexpr double kOpenGoal = 1.5;

struct Photo {
    std::string path;
    TBitmapImage decoded;
};

const Photo& ThePhoto() {
    static const Photo photo = [] {
        Photo p;
        p.path = (std::filesystem::temp_directory_path() /
                  ("tintorel_photo_" + std::to_string(::getpid()) + ".bmp"))
                     .string();
        if (!WritePhotoBitmap(p.path)) {
            std::fprintf(stderr, "cannot write %s\n", p.path.c_str());
            std::exit(1);
        }
        p.decoded = DecodeBitmapFile(p.path);
        return p;
    }();
    return photo;
}

PageColors Page(Rgb text) {
    return {Rgb{255, 255, 255}, text, Rgb{0, 0, 238}, Rgb{85, 26, 139}, Rgb{238, 0, 0}};
}

// Two text colours in turn, so that every step measures its foreground anew.
constexpr std::array<Rgb, 2> kTexts = {Rgb{20, 20, 20}, Rgb{21, 20, 20}};

void BM_ColourChangeSearch(benchmark::State& state) {
    const Photo& photo = ThePhoto();
    ImageContrast image(PaintedLuminances(photo.path, photo.decoded.bitmap, photo.decoded.alpha));
    std::size_t step = 0;
    for (auto _ : state) {
        const ContrastRows rows = CheckContrastAgainst(Page(kTexts[step++ % 2]), image);
        benchmark::DoNotOptimize(rows[0].ratio);
    }
}

// The changed foreground against every pixel, as the check did before it counted an image.
void BM_ColourChangePixelByPixel(benchmark::State& state) {
    const QImage& bitmap = ThePhoto().decoded.bitmap;
    std::size_t step = 0;
    for (auto _ : state) {
        const double fg = RelativeLuminance(kTexts[step++ % 2]);
        ImageMeasure m{21.0, 0, 0};
        for (int y = 0; y < bitmap.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(y));
            for (int x = 0; x < bitmap.width(); ++x) {
                const double l = RelativeLuminance(RgbOfPixel(row[x]));
                const double ratio = l > fg ? (l + 0.05) / (fg + 0.05) : (fg + 0.05) / (l + 0.05);
                m.lowest = std::min(m.lowest, ratio);
                m.below += RatioReaches(ratio, 4.5) ? 0 : 1;
            }
        }
        benchmark::DoNotOptimize(m);
    }
}

void BM_DecodeBitmap(benchmark::State& state) {
    const std::string& path = ThePhoto().path;
    for (auto _ : state) {
        const TBitmapImage decoded = DecodeBitmapFile(path);
        benchmark::DoNotOptimize(decoded.bitmap.constBits());
    }
}

// What opening the window adds to an image already decoded: its luminances counted once, and
// the first measure of the rows.
void BM_OpenContrastWindow(benchmark::State& state) {
    const Photo& photo = ThePhoto();
    for (auto _ : state) {
        ImageContrast image(
            PaintedLuminances(photo.path, photo.decoded.bitmap, photo.decoded.alpha));
        const ContrastRows rows = CheckContrastAgainst(Page(kTexts[0]), image);
        benchmark::DoNotOptimize(rows[0].ratio);
    }
}

BENCHMARK(BM_ColourChangeSearch)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ColourChangePixelByPixel)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_DecodeBitmap)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_OpenContrastWindow)->Unit(benchmark::kMicrosecond)->Repetitions(7);

void PrintRatio(const TRecordingReporter& reporter, const char* what, const char* figure,
                const char* reference, double goal) {
    const auto f = reporter.seconds.find(figure);
    const auto r = reporter.seconds.find(reference);
    if (f == reporter.seconds.end() || r == reporter.seconds.end() || r->second <= 0) {
        return;
    }
    const double ratio = f->second / r->second;
    std::printf("%s: %.4g (goal <= %.4g: %s)\n", what, ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    InitializeInterleaved(argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(ThePhoto().path);
    PrintRatio(reporter, "image rows, one colour change, 12 MP photo: search / pixel by pixel",
               "BM_ColourChangeSearch", "BM_ColourChangePixelByPixel", kSearchGoal);
    PrintRatio(reporter, "opening the Contrast window over the 12 MP photo / its decode",
               "BM_OpenContrastWindow", "BM_DecodeBitmap", kOpenGoal);
    return 0;
}
