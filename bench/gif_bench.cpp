// GIF loads against giflib on each file of the shared corpus, in two comparisons:
// - the program's load as it is: from the file, the first image to a bitmap and every later
//   image checked, against giflib's DGifSlurp of the same file (every image decoded);
// - the first image alone: both decoders on a copy of the file cut after its first image.
// Prints the ratios of the median times with their goals, and, where valgrind is installed, the
// instructions of one load of harvesters.gif.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gif/gif_file.h"
#include "recording_reporter.h"
#include "support/giflib_memory.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The speeds the decoder is held to, as multiples of giflib's, per comparison.
const std::map<std::string, double> kLoadGoals = {
    {"harvesters.gif", 4.2}, {"hibiscus.regular.gif", 4.3}, {"gifplayer-muybridge.gif", 4.5}};
// The keys are bare file names, as PrintRatios looks them up. gifplayer-muybridge.gif has a goal
// for the whole load only, so its row in the first-image table shows "none".
const std::map<std::string, double> kFirstImageGoals = {{"harvesters.gif", 4.2},
                                                        {"hibiscus.regular.gif", 4.3}};
constexpr const char* kInstructionFile = "harvesters.gif";
// A ceiling, unlike the speed goals, which are floors: 36 million instructions or fewer meet it.
constexpr double kInstructionGoal = 36e6;
// The program starts itself with this flag and a path; main then does one load and exits.
constexpr const char* kInstructionsFlag = "--instructions-of=";

// One .gif of the corpus, held in memory for the whole run. An empty first_image means that
// FirstImageEnd found no complete image.
struct CorpusFile {
    std::string name;
    std::string path;
    Bytes bytes;
    Bytes first_image;  // the file cut after its first image, with a trailer
};

// Where the first image's data ends (its terminator included), or nothing for a file that
// holds no complete image.
std::optional<std::size_t> FirstImageEnd(const Bytes& b) {
    // The 6-byte signature and the 7-byte screen descriptor come first. The size check below also
    // makes reading the flags at b[10] valid.
    std::size_t at = 13;
    const auto table = [&](std::uint8_t flags) {
        if (flags & 0x80) {
            // The low three bits give the number of three-byte colours: flags 0xF7 give 2 << 7 =
            // 256 colours, so 768 bytes are skipped. Without the top bit there is no table and
            // nothing is skipped.
            at += 3 * (std::size_t{2} << (flags & 7));
        }
    };
    const auto sub_blocks = [&] {
        while (at < b.size() && b[at] != 0) {
            // Each block is a length byte and that many data bytes; a zero length ends the chain.
            at += 1 + b[at];
        }
        // Steps over the terminator. When the data ran out before one was found, this leaves the
        // position beyond b.size(), which is how the caller recognises a truncated image.
        ++at;
    };
    if (b.size() < at) {
        return std::nullopt;
    }
    table(b[10]);
    while (at < b.size()) {
        if (b[at] == 0x21) {
            // An extension: its introducer and label are skipped, and the rest is a chain of
            // blocks.
            at += 2;
            sub_blocks();
        } else if (b[at] == 0x2C && at + 10 < b.size()) {
            // The flags are the last byte of the ten-byte image descriptor. They must be read
            // before the position moves on; the 11 added next covers the descriptor and the code
            // size byte that precedes the image data.
            table(b[at + 9]);
            at += 11;
            sub_blocks();
            // Equality is allowed, since a file may stop right after the terminator.
            return at <= b.size() ? std::optional(at) : std::nullopt;
        } else {
            // A trailer before any image, an unknown byte or a cut descriptor ends the search.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool GiflibSlurp(const Bytes& bytes) {
    giflib_memory::MemoryInput input{&bytes};
    const giflib_memory::GifHandle gif = giflib_memory::Open(input);
    if (!gif) {
        return false;
    }
    // On a first_image copy this decodes a single image, so it compares with OursLoadMemory.
    const bool ok = DGifSlurp(gif.get()) == GIF_OK;
    benchmark::DoNotOptimize(gif->SavedImages);
    return ok;
}

bool GiflibSlurpFile(const std::string& path) {
    int error = 0;
    const giflib_memory::GifHandle gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif) {
        return false;
    }
    const bool ok = DGifSlurp(gif.get()) == GIF_OK;
    benchmark::DoNotOptimize(gif->SavedImages);
    return ok;
}

bool OursLoadFile(const std::string& path) {
    // A failed load arrives as an exception and becomes false here, so that main can drop the file
    // and go on with the rest.
    try {
        TGifFile gif;
        gif.LoadFromFile(path);
        const TGifBitmap bitmap = gif.TakeBitmap();
        benchmark::DoNotOptimize(bitmap.Data.get());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool OursLoadMemory(const Bytes& bytes) {
    try {
        TGifFile gif;
        gif.LoadFromMemory(bytes);
        const TGifBitmap bitmap = gif.TakeBitmap();
        benchmark::DoNotOptimize(bitmap.Data.get());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The one load that callgrind counts; its name is what --toggle-collect matches.
__attribute__((noinline)) bool CountedGifLoad(const std::string& path) {
    // Inlined into main, this would have no symbol for callgrind to match, and nothing would be
    // counted.
    return OursLoadFile(path);
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<CorpusFile> ReadCorpus(const fs::path& dir) {
    std::vector<CorpusFile> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The comparison is case-sensitive: a name ending in .GIF is passed over.
        if (entry.path().extension() != ".gif") {
            continue;
        }
        CorpusFile file{
            entry.path().filename().string(), entry.path().string(), ReadAll(entry.path()), {}};
        if (const auto end = FirstImageEnd(file.bytes)) {
            file.first_image.assign(file.bytes.begin(),
                                    file.bytes.begin() + static_cast<std::ptrdiff_t>(*end));
            // The trailer byte makes the cut copy a complete GIF again, so neither decoder meets
            // an unexpected end.
            file.first_image.push_back(0x3B);
        }
        files.push_back(std::move(file));
    }
    // Directory iteration has no defined order; sorting keeps the tables the same from run to run.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

void Register(const std::string& name, std::function<void()> body) {
    // Repetitions and medians: the machine is shared.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body](benchmark::State& state) {
                                     for (auto _ : state) {
                                         // The result is ignored: main registers a file only after
                                         // each of these loads has succeeded once.
                                         body();
                                     }
                                 })
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.05)
        ->Unit(benchmark::kMicrosecond);
}

// Prints one comparison's ratios; returns false when a goal was measured and missed.
bool PrintRatios(const char* title, const char* prefix, const std::vector<std::string>& names,
                 const std::map<std::string, double>& goals, const TRecordingReporter& reporter,
                 int& goals_seen) {
    std::printf("\n%s\n%-40s %12s  %s\n", title, "file", "giflib/ours", "goal");
    bool all_met = true;
    for (const auto& name : names) {
        // These keys must match the names that main passes to Register, such as
        // "ours/load/harvesters.gif".
        const auto ours = reporter.seconds.find(std::string("ours/") + prefix + name);
        const auto gif = reporter.seconds.find(std::string("giflib/") + prefix + name);
        if (ours == reporter.seconds.end() || gif == reporter.seconds.end()) {
            continue;  // filtered out on the command line
        }
        // Above 1 the program is faster: 420 us for giflib against 100 us here prints 4.20x, which
        // meets a goal of 4.2.
        const double ratio = gif->second / ours->second;
        std::string goal = "none";
        if (auto g = goals.find(name); g != goals.end()) {
            const bool met = ratio >= g->second;
            // The counter runs on across both calls from main, which compares the sum with the
            // number of goals.
            ++goals_seen;
            all_met = all_met && met;
            char text[64];
            std::snprintf(text, sizeof text, "goal >= %.1fx %s", g->second,
                          met ? "met" : "NOT MET");
            goal = text;
        }
        std::printf("%-40s %11.2fx  %s\n", name.c_str(), ratio, goal.c_str());
    }
    return all_met;
}

// One load under callgrind, counting only CountedGifLoad; nothing where valgrind is missing.
std::optional<double> Instructions(const char* self, const std::string& path) {
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    // Collection is off at the start and switched on only inside CountedGifLoad, so program
    // start-up is not counted. The quotes keep the shell from expanding the asterisks, and 2>&1 is
    // needed because valgrind reports on stderr while the pipe carries stdout.
    const std::string command =
        "valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no "
        "--toggle-collect='*CountedGifLoad*' '" +
        std::string(self) + "' '" + kInstructionsFlag + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::optional<double> collected;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char* at = std::strstr(line, "Collected : ");
        if (at != nullptr) {
            // The label is 12 characters long, so the number starts right behind it. If no line
            // carries the label, the result stays empty.
            collected = std::strtod(at + 12, nullptr);
        }
    }
    ::pclose(pipe);
    return collected;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before any benchmark set-up, so the counted process does a single load and reports
    // success through its exit status.
    if (argc == 2 && std::string_view(argv[1]).starts_with(kInstructionsFlag)) {
        return CountedGifLoad(argv[1] + std::strlen(kInstructionsFlag)) ? 0 : 1;
    }
    InitializeInterleaved(argc, argv);

    const fs::path corpus_dir = fs::path(TINTOREL_SHARED_DIR) / "gif-corpus";
    // An empty setting needs its own test: the path would then be the relative "gif-corpus", which
    // might exist in the working directory.
    if (std::string(TINTOREL_SHARED_DIR).empty() || !fs::is_directory(corpus_dir)) {
        std::printf(
            "gif_bench: skipped, the shared GIF corpus is not present "
            "(TINTOREL_SHARED_DIR='%s')\n",
            TINTOREL_SHARED_DIR);
        return 0;
    }
    // The benchmark bodies keep pointers to these elements, so the vector must not change or go
    // away before the run ends.
    static const std::vector<CorpusFile> files = ReadCorpus(corpus_dir);
    std::vector<std::string> measured;
    for (const auto& file : files) {
        // Only files that both decoders load make a fair comparison.
        if (!OursLoadFile(file.path) || !GiflibSlurpFile(file.path) ||
            !OursLoadMemory(file.first_image) || !GiflibSlurp(file.first_image)) {
            // The checks stop at the first failure, and a file dropped here is missing from both
            // tables, even if only its first image failed.
            std::printf("gif_bench: %s not measured (it does not load in both decoders)\n",
                        file.name.c_str());
            continue;
        }
        measured.push_back(file.name);
        const CorpusFile* f = &file;
        Register("ours/load/" + file.name, [f] { OursLoadFile(f->path); });
        Register("giflib/load/" + file.name, [f] { GiflibSlurpFile(f->path); });
        Register("ours/first/" + file.name, [f] { OursLoadMemory(f->first_image); });
        Register("giflib/first/" + file.name, [f] { GiflibSlurp(f->first_image); });
    }

    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int goals_seen = 0;
    bool all_met = PrintRatios("The load as it is (from the file, every image checked)", "load/",
                               measured, kLoadGoals, reporter, goals_seen);
    // The call stands before the && so that the second table is printed even when the first missed
    // a goal.
    all_met = PrintRatios("The first image alone (a copy cut after it, from memory)", "first/",
                          measured, kFirstImageGoals, reporter, goals_seen) &&
              all_met;
    // Three load goals and two first-image goals, five in all; the instruction goal is not among
    // them.
    const std::size_t goals_total = kLoadGoals.size() + kFirstImageGoals.size();

    const fs::path instruction_path = corpus_dir / kInstructionFile;
    if (const auto count = Instructions(argv[0], instruction_path.string())) {
        const bool met = *count <= kInstructionGoal;
        all_met = all_met && met;
        std::printf("\ninstructions for one load of %s: %.1f M  goal <= %.0f M %s\n",
                    kInstructionFile, *count / 1e6, kInstructionGoal / 1e6,
                    met ? "met" : "NOT MET");
    } else {
        std::printf("\ninstructions for one load of %s: not counted (valgrind is not installed)\n",
                    kInstructionFile);
    }

    // With files missing or filtered out, no overall verdict is given, only the count; a missed
    // goal then shows just in its own row.
    if (goals_seen < static_cast<int>(goals_total)) {
        std::printf("gif_bench: %d of %zu speed goals measured\n", goals_seen, goals_total);
    } else {
        std::printf("%s\n",
                    all_met ? "gif_bench: every goal met" : "gif_bench: a goal was NOT met");
    }
    // Missed goals do not change the exit status; they are only printed.
    return 0;
}
