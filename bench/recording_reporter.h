#pragma once
// The console report of Google Benchmark, keeping each run's time per iteration so that a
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
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> seconds;
};
