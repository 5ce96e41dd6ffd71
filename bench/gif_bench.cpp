// Whole-file GIF loads from memory: ours (every image checked, the first one made into the
// bitmap the caller gets), giflib's DGifSlurp (every image decoded to indexes) and Qt's
// QImageReader (every frame read), on each file of the shared corpus. Prints the ratios of the
// median times.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/gif_file.h"
#include "support/giflib_memory.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct CorpusFile {
    std::string name;
    Bytes bytes;
};

// The speeds the decoder is held to, as multiples of giflib's.
const std::map<std::string, double> kTargets = {
    {"harvesters.gif", 2.1}, {"hibiscus.regular.gif", 2.2}, {"gifplayer-muybridge.gif", 4.5}};

bool GiflibSlurp(const Bytes& bytes) {
    giflib_memory::MemoryInput input{&bytes};
    const giflib_memory::GifHandle gif = giflib_memory::Open(input);
    if (!gif) {
        return false;
    }
    const bool ok = DGifSlurp(gif.get()) == GIF_OK;
    benchmark::DoNotOptimize(gif->SavedImages);
    return ok;
}

bool OursLoad(const Bytes& bytes) {
    try {
        TGifFile gif;
        gif.LoadFromMemory(bytes);
        TGifBitmap bitmap = gif.GetBitmap();
        benchmark::DoNotOptimize(bitmap.Pixels.data());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int QtReadAll(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    int frames = 0;
    QImage image;
    while (reader.read(&image)) {
        benchmark::DoNotOptimize(image.constBits());
        ++frames;
    }
    return frames;
}

std::vector<CorpusFile> ReadCorpus(const fs::path& dir) {
    std::vector<CorpusFile> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".gif") {
            std::ifstream in(entry.path(), std::ios::binary);
            files.push_back(
                {entry.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {})});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

// Keeps each benchmark's median time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> seconds;  // keyed by the name it was registered with
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const fs::path corpus_dir = fs::path(TINTOREL_SHARED_DIR) / "gif-corpus";
    if (std::string(TINTOREL_SHARED_DIR).empty() || !fs::is_directory(corpus_dir)) {
        std::printf(
            "gif_bench: skipped, the shared GIF corpus is not present "
            "(TINTOREL_SHARED_DIR='%s')\n",
            TINTOREL_SHARED_DIR);
        return 0;
    }
    static const std::vector<CorpusFile> files = ReadCorpus(corpus_dir);
    static std::vector<QByteArray> qt_bytes;
    qt_bytes.reserve(files.size());  // the benchmarks keep pointers into it
    std::vector<std::string> measured;
    for (const auto& file : files) {
        // Only files that every reader loads make a fair comparison.
        if (!OursLoad(file.bytes) || !GiflibSlurp(file.bytes)) {
            std::printf("gif_bench: %s not measured (it does not load in both decoders)\n",
                        file.name.c_str());
            continue;
        }
        measured.push_back(file.name);
        qt_bytes.emplace_back(reinterpret_cast<const char*>(file.bytes.data()),
                              static_cast<qsizetype>(file.bytes.size()));
        const Bytes* bytes = &file.bytes;
        const QByteArray* qt = &qt_bytes.back();
        // Repetitions and medians: the machine is shared, and one slow stretch should not
        // decide a ratio.
        const auto add = [](const std::string& name, auto body) {
            benchmark::RegisterBenchmark(name.c_str(), body)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.1)
                ->Unit(benchmark::kMicrosecond);
        };
        add("ours/" + file.name, [bytes](benchmark::State& state) {
            for (auto _ : state) {
                OursLoad(*bytes);
            }
        });
        add("giflib/" + file.name, [bytes](benchmark::State& state) {
            for (auto _ : state) {
                GiflibSlurp(*bytes);
            }
        });
        add("qt/" + file.name, [qt](benchmark::State& state) {
            for (auto _ : state) {
                QtReadAll(*qt);
            }
        });
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-40s %14s %14s  %s\n", "file", "giflib/ours", "qt/ours", "target");
    bool all_met = true;
    int targets_seen = 0;
    for (const auto& name : measured) {
        const auto ours = reporter.seconds.find("ours/" + name);
        const auto gif = reporter.seconds.find("giflib/" + name);
        const auto qt = reporter.seconds.find("qt/" + name);
        if (ours == reporter.seconds.end() || gif == reporter.seconds.end() ||
            qt == reporter.seconds.end()) {
            continue;  // filtered out on the command line
        }
        const double vs_giflib = gif->second / ours->second;
        std::string target;
        if (auto t = kTargets.find(name); t != kTargets.end()) {
            const bool met = vs_giflib >= t->second;
            ++targets_seen;
            all_met = all_met && met;
            char text[64];
            std::snprintf(text, sizeof text, ">= %.1fx %s", t->second, met ? "met" : "NOT MET");
            target = text;
        }
        std::printf("%-40s %13.2fx %13.2fx  %s\n", name.c_str(), vs_giflib,
                    qt->second / ours->second, target.c_str());
    }
    if (targets_seen < static_cast<int>(kTargets.size())) {
        std::printf("gif_bench: %d of %zu target files measured\n", targets_seen, kTargets.size());
    } else {
        std::printf("%s\n", all_met ? "gif_bench: every speed target met"
                                    : "gif_bench: a speed target was NOT met");
    }
    return 0;
}
