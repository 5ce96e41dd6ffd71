// Loading a 12-megapixel photo-like 24-bit bitmap as the background image, offscreen:
// - the time of the program's load (the file command, the wallpaper and the repaint) against
//   Qt's QImageReader decoding the same file;
// - the peak resident memory of the program with the photo loaded against the program without
//   it, each in a process of its own, against the size of the decoded pixels.
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "photo_bitmap.h"
#include "recording_reporter.h"
#include "ui/main_window.h"

namespace {

// Set by main before the benchmarks run. A child process leaves it empty and gets the path as an
// argument.
std::string gPhotoPath;
constexpr const char* kPeakFlag = "--peak-of=";

void BM_QImageReader(benchmark::State& state) {
    for (auto _ : state) {
        // A new reader per pass, so that each one opens the file and decodes it from the start.
        QImageReader reader(QString::fromStdString(gPhotoPath));
        QImage image;
        if (!reader.read(&image)) {
            state.SkipWithError("QImageReader failed");
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ProgramLoad(benchmark::State& state) {
    // One window serves all repetitions. It is built on the first call, outside the timed loop,
    // and needs the QApplication to exist.
    static TForm1* form = [] {
        auto* f = new TForm1;
        f->show();
        if (!QTest::qWaitForWindowExposed(f)) {
            std::printf("the window was never exposed\n");
        }
        return f;
    }();
    for (auto _ : state) {
        form->OpenFile(gPhotoPath);  // replaces the photo in use
        // Runs the pending repaint inside the timed loop, so that it counts as part of the load.
        QApplication::processEvents();
    }
}

BENCHMARK(BM_QImageReader)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.3);
BENCHMARK(BM_ProgramLoad)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.3);

// VmHWM is the highest resident size the process ever had, and it does not fall when memory is
// freed. That is why the two cases cannot share a process.
double PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of the label; strtod passes over the blanks and stops at
            // the unit, so "VmHWM:  123456 kB" gives 123456.
            return std::strtod(line.c_str() + 6, nullptr);
        }
    }
    return 0;
}

// The child: the shown window, with the photo loaded or not; prints its peak.
int RunPeakChild(const char* which, const std::string& photo) {
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    QApplication::processEvents();
    if (std::strcmp(which, "with") == 0) {
        form.OpenFile(photo);
        QApplication::processEvents();
    }
    // ChildPeak parses the whole standard output as one number, so nothing else may be printed
    // there on this path.
    std::printf("%.0f\n", PeakResidentKiB());
    return 0;
}

// Runs this program again in child mode and returns its peak in KiB, or -1 after a minute without
// an end or a non-zero exit. The child inherits the platform setting but makes a settings
// directory of its own.
double ChildPeak(const char* self, const char* which) {
    QProcess child;
    child.start(self, {QString(kPeakFlag) + which, QString::fromStdString(gPhotoPath)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Takes a copy to sort; the list must not be empty. Of five values it returns the third, so up to
// two failed children, sorted first as -1, still leave a measured value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Both variables are set before the QApplication is built, because Qt picks its platform
    // there. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Child mode comes after the QApplication, which the window needs, and before the photo is
    // written, since the parent's copy is used.
    if (argc == 3 && std::strncmp(argv[1], kPeakFlag, std::strlen(kPeakFlag)) == 0) {
        return RunPeakChild(argv[1] + std::strlen(kPeakFlag), argv[2]);
    }
    gPhotoPath = (config.path() + "/photo.bmp").toStdString();
    if (!WritePhotoBitmap(gPhotoPath)) {
        std::printf("the photo could not be written\n");
        return 1;
    }
    InitializeInterleaved(argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ours = reporter.seconds.find("BM_ProgramLoad");
    const auto qt = reporter.seconds.find("BM_QImageReader");
    // A benchmark filtered out on the command line has no entry; the ratio is then left out, while
    // the memory part still runs.
    if (ours != reporter.seconds.end() && qt != reporter.seconds.end() && qt->second > 0) {
        const double ratio = ours->second / qt->second;
        std::printf("loading the photo / QImageReader on it: %.2f (goal <= 1.20: %s)\n", ratio,
                    ratio <= 1.2 ? "met" : "NOT met");
    }

    // Alternating, each in a fresh process.
    std::vector<double> with, without;
    // Taking turns spreads a slow change in the machine's state over both cases.
    for (int i = 0; i < 5; ++i) {
        without.push_back(ChildPeak(argv[0], "without"));
        with.push_back(ChildPeak(argv[0], "with"));
    }
    const double withKiB = Median(with);
    const double withoutKiB = Median(without);
    if (withKiB <= 0 || withoutKiB <= 0) {
        std::printf("the peak memory could not be measured\n");
        return 1;
    }
    const double decodedKiB = kPhotoDecodedBytes / 1024;
    // The window's own memory cancels out: 150000 KiB with, 100000 without and 50000 of pixels
    // would give 1.00. The goal leaves a tenth of the pixels' size for everything else.
    const double share = (withKiB - withoutKiB) / decodedKiB;
    std::printf(
        "peak resident memory: %.1f MiB with the photo, %.1f MiB without, the decoded pixels "
        "%.1f MiB (medians)\n",
        withKiB / 1024, withoutKiB / 1024, decodedKiB / 1024);
    std::printf("peak memory the photo adds / its decoded pixels: %.2f (goal <= 1.10: %s)\n", share,
                share <= 1.1 ? "met" : "NOT met");
    return 0;
}
