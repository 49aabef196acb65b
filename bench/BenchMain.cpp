/*
 * Shared setup for the benchmark mains. RunInterleaved wraps Google Benchmark's start-up around
 * the caller's prepare step, OneRunARepetition configures long single-run benchmarks, and
 * TMedianReporter records each median while the console report prints, so ratios can be computed
 * after all runs.
 */
#include "BenchMain.h"

#include <string>
#include <vector>

int RunInterleaved(int argc, char** argv, const std::function<void()>& prepare,
                   benchmark::BenchmarkReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // The flag goes right after the program name, so a flag the user passes later overrides it.
    // interleave must outlive Initialize, which reads through this pointer.
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    // Initialize removes the arguments it recognises and lowers count; whatever is left is
    // unrecognised.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    prepare();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

void OneRunARepetition(benchmark::internal::Benchmark* benchmark, int repetitions) {
    benchmark->Repetitions(repetitions)
        ->Iterations(1)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void TMedianReporter::ReportRuns(const std::vector<Run>& reports) {
    for (const Run& run : reports) {
        if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
            run.aggregate_name == "median") {
            // Only error-free median aggregates are kept, keyed by the registered name such as
            // "BM_Check/1000000". A later median under the same name replaces the earlier one.
            FMedians[run.run_name.function_name] =
                FClock == TClock::Wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
    }
    // The console report is still printed for every run, aggregates and individual runs alike.
    ConsoleReporter::ReportRuns(reports);
}

double TMedianReporter::Median(const std::string& name) const {
    const auto found = FMedians.find(name);
    return found != FMedians.end() ? found->second : 0.0;
}
