// Repainting the whole preview, as every slider move does: a 1 x 1 wallpaper under a hidden fill
// must cost no more than twice the same repaint without a wallpaper.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "recording_reporter.h"
#include "ui/preview_area.h"

namespace {

// Both benchmarks share this body, so they differ in nothing but the wallpaper. The widget and the
// target image are built before the loop and stay out of the measured time.
void RepaintWholePreview(benchmark::State& state, bool withWallpaper) {
    TPreviewArea preview;
    preview.SetFillVisible(false);
    if (withWallpaper) {
        // One pixel is the smallest possible tile: painting it tile by tile would take a draw for
        // each pixel covered, 10,000 for an area of 100 x 100.
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(qRgb(200, 30, 60));
        preview.SetWallpaperBitmap(pixel);
    }
    QImage target(preview.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        preview.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_RepaintWithoutWallpaper(benchmark::State& state) {
    RepaintWholePreview(state, false);
}
void BM_RepaintWithOnePixelWallpaper(benchmark::State& state) {
    RepaintWholePreview(state, true);
}
BENCHMARK(BM_RepaintWithoutWallpaper);
BENCHMARK(BM_RepaintWithOnePixelWallpaper);

}  // namespace

int main(int argc, char** argv) {
    // Must run before QApplication is constructed, which is when Qt picks its platform plugin. A
    // platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto plain = reporter.seconds.find("BM_RepaintWithoutWallpaper");
    const auto tiled = reporter.seconds.find("BM_RepaintWithOnePixelWallpaper");
    // A benchmark filter on the command line can leave either entry out; then no ratio is printed.
    if (plain != reporter.seconds.end() && tiled != reporter.seconds.end() && plain->second > 0) {
        const double ratio = tiled->second / plain->second;
        std::printf("1x1 wallpaper / no wallpaper repaint: %.2f (target <= 2.00: %s)\n", ratio,
                    ratio <= 2.0 ? "met" : "NOT met");
    }
    return 0;
}
