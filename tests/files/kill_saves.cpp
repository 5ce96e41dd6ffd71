// Kills saves on the in-place path (a hard-linked file) at random moments and counts what each
// kill left: the old file byte for byte, the whole new file, or anything else. Not a test of
// the suite: scripts/kill-saves.sh runs it and prints the counts.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "files/atomic_file.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

// Sixteen lines of a scheme without image, then seventeen with one: the save grows the file.
const std::string kOld =
    "255\r\n0\r\n0\r\n128\r\n255\r\n255\r\n0\r\n0\r\n0\r\n0\r\n"
    "255\r\n0\r\n255\r\n128\r\n0\r\nfalse\r\n";
const std::string kNew =
    "250\r\n10\r\n0\r\n128\r\n255\r\n255\r\n0\r\n0\r\n0\r\n0\r\n"
    "255\r\n0\r\n255\r\n128\r\n0\r\ntrue\r\n/home/user/pictures/tile.gif";

void Reset(const fs::path& file, const fs::path& link) {
    fs::remove(link);
    tintorel_test::WriteWholeFile(file, kOld);
    fs::create_hard_link(file, link);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 300;
    const fs::path file = dir / "scheme.tnr";
    const fs::path link = dir / "link.tnr";

    // How long one save takes here, so the kills spread over the whole of one.
    constexpr int kTimed = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimed; ++i) {
        Reset(file, link);
        WriteFileAtomically(file.string(), kNew);
    }
    const auto save = (std::chrono::steady_clock::now() - start) / kTimed;
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(save).count() * 3 / 2;

    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<long> delay(0, std::max<long>(span, 1));
    int old = 0;
    int whole = 0;
    int other = 0;
    for (int round = 0; round < rounds; ++round) {
        Reset(file, link);
        int ready[2];
        if (::pipe(ready) != 0) {
            return 2;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            const char go = 1;
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &go, 1);
            WriteFileAtomically(file.string(), kNew);
            ::_exit(0);
        }
        // From the moment the save starts; a spin, since sleeps this short oversleep.
        char go = 0;
        [[maybe_unused]] const ssize_t heard = ::read(ready[0], &go, 1);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(delay(random));
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        ::close(ready[0]);
        ::close(ready[1]);
        ::waitpid(child, nullptr, 0);
        const std::string left = tintorel_test::ReadWholeFile(file);
        if (left == kOld) {
            ++old;
        } else if (left == kNew) {
            ++whole;
        } else {
            ++other;
            std::fprintf(stderr, "round %d left %zu bytes that are neither\n", round, left.size());
        }
    }
    std::printf(
        "%d kills during in-place saves (one save takes about %lld us): "
        "%d old file byte for byte, %d whole new file, %d other\n",
        rounds, static_cast<long long>(span * 2 / 3), old, whole, other);
    return other == 0 ? 0 : 1;
}
