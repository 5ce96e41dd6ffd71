#pragma once
// The console report of Google Benchmark, keeping each benchmark's time per iteration (the
// median, where it ran in repetitions) under the name it was registered with, so that a
// program can print its ratios after the table.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) {
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> seconds;
};

// Repetitions of a program's benchmarks interleaved, so that a slow stretch of the shared
// machine falls on a figure and its reference alike instead of deciding their ratio; a flag
// given on the command line still wins.
inline void InitializeInterleaved(int& argc, char**& argv) {
    static std::vector<char*> args;
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
}
