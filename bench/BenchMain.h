#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The body of a benchmark main whose ratios divide medians of one run: Google Benchmark
// set up with its repetitions interleaved at random (a flag on the command line still
// wins, coming later), then prepare() (make the inputs, register the benchmarks), then
// every benchmark run into reporter. 1 on an argument Google Benchmark does not know.
int RunInterleaved(int argc, char** argv, const std::function<void()>& prepare,
                   benchmark::BenchmarkReporter& reporter);

// For a benchmark long enough to time alone: repetitions of one run each, by the wall
// clock, in milliseconds, the medians reported.
void OneRunARepetition(benchmark::internal::Benchmark* benchmark, int repetitions);

// The console's report, and each benchmark's median kept by its name for the ratios a
// main prints once every run is in: by the wall clock where a benchmark waits on other
// processes or the disk, by the CPU time where this process's own work is the measure.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    enum class TClock { Wall, Cpu };

    explicit TMedianReporter(TClock clock = TClock::Wall) : FClock(clock) {}

    void ReportRuns(const std::vector<Run>& reports) override;

protected:
    // The median of name's repetitions in its unit; 0 for a benchmark that did not run.
    double Median(const std::string& name) const;

private:
    TClock FClock;
    std::map<std::string, double> FMedians;
};
