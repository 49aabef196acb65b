// What counting costs against reading the base: kvirlan-cli's stats and kinds of one kind of
// 125 000, 500 000 and 1 000 000 two-way slots (2^1000000 phrases, 301 030 digits), each
// run whole in this process, against the store's load of the same base; the largest again
// as processes, kvirlan-cli against a program that only opens the base; and the memory
// make --unique takes a phrase on the sample base. Repetitions are interleaved and the
// table at the end divides medians of the same run.

#include "BaseGenerator.h"
#include "BenchMain.h"
#include "PeakMemory.h"
#include "ProcessTiming.h"
#include "QuietCli.h"
#include "TestFiles.h"
#include "Utcoolini.h"
#include "uCli.h"
#include "uPhrases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 5;
constexpr int kSlots[] = {125000, 500000, 1000000};
constexpr char kSampleBase[] = KVIRLAN_SAMPLE_BASE;
// Different phrases asked of the sample base's kind 1, which makes 28 929 096.
constexpr int kUniquePhrases = 4000000;
// Rounds of processes, each a load, a stats and a kinds.
constexpr int kProcessRounds = 7;
constexpr char kCliProgram[] = KVIRLAN_CLI_PROGRAM;
constexpr char kLoadBaseProgram[] = KVIRLAN_LOAD_BASE_PROGRAM;

// One kind of two-way slots a size, in a temporary folder that lives for the run.
const TSizedBases& Bases() {
    static const TSizedBases bases(kSlots, "slots", [](int slots) {
        return GenerateSlotsBase(slots, TSectionOrder::Ascending);
    });
    return bases;
}

void BM_Load(benchmark::State& state, int slots) {
    for (auto _ : state) {
        TCoolIni base = OpenBase(Bases().Path(slots));
        benchmark::DoNotOptimize(base.SectionCount());
    }
}

void BM_Command(benchmark::State& state, const char* command, int slots) {
    for (auto _ : state) {
        if (RunCliQuietly({"kvirlan-cli", command, Bases().Path(slots)}) != kExitOk) {
            state.SkipWithError("the command failed");
            return;
        }
    }
}

// The resident growth of make --unique, a phrase at a time; the plan's texts and the
// store are a few megabytes of it.
std::int64_t UniqueGrowth() {
    return PeakGrowthInChild([] { return true; },
                             [] {
                                 return RunCliQuietly({"kvirlan-cli", "make", "--unique", "--count",
                                                       std::to_string(kUniquePhrases), "--kind",
                                                       "1", "--seed", "1", kSampleBase}) == kExitOk;
                             });
}

// Medians of the wall times of the load, stats and kinds of the largest base as processes,
// rounds interleaved.
struct TProcessTimes {
    double Load = -1;
    double Stats = -1;
    double Kinds = -1;
};

double MedianOf(std::vector<double> times) {
    if (std::find(times.begin(), times.end(), -1.0) != times.end()) {
        return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TProcessTimes ProcessTimes(int slots) {
    const std::string path = Bases().Path(slots);
    std::vector<double> load;
    std::vector<double> stats;
    std::vector<double> kinds;
    for (int round = 0; round < kProcessRounds; ++round) {
        load.push_back(WallMsOfProcess({kLoadBaseProgram, path}));
        stats.push_back(WallMsOfProcess({kCliProgram, "stats", path}));
        kinds.push_back(WallMsOfProcess({kCliProgram, "kinds", path}));
    }
    return {MedianOf(load), MedianOf(stats), MedianOf(kinds)};
}

// One line of the table: the command's time against the load's, or that one of them has
// no time (it failed, or a filter left it out).
void PrintRatio(std::FILE* out, const char* command, int slots, double time, double load) {
    if (time <= 0 || load <= 0) {
        std::fprintf(out, "%s of %7d two-way slots: not measured\n", command, slots);
        return;
    }
    std::fprintf(out, "%s of %7d two-way slots %9.1f ms, load %8.1f ms: %.2fx (goal <= 2x)\n",
                 command, slots, time, load, time / load);
}

class TRatioReporter final : public TMedianReporter {
public:
    void PrintRatios(std::int64_t uniqueGrowth, const TProcessTimes& processes) const {
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\nMedians of the wall time of %d interleaved repetitions.\n\n",
                     kRepetitions);
        for (const int slots : kSlots) {
            const std::string size = std::to_string(slots);
            const double load = Median("BM_Load/" + size);
            for (const char* command : {"stats", "kinds"}) {
                PrintRatio(out, command, slots, Median(std::string("BM_") + command + "/" + size),
                           load);
            }
        }
        std::fprintf(out,
                     "\nAs processes (kvirlan-cli, and load_base for the load), medians of %d "
                     "interleaved rounds:\n",
                     kProcessRounds);
        for (const auto& [command, time] :
             {std::pair{"stats", processes.Stats}, std::pair{"kinds", processes.Kinds}}) {
            PrintRatio(out, command, kSlots[std::size(kSlots) - 1], time, processes.Load);
        }
        std::fprintf(out, "make --unique of %d phrases: %.1f bytes a phrase (goal <= 32)\n",
                     kUniquePhrases,
                     uniqueGrowth < 0 ? -1.0 : static_cast<double>(uniqueGrowth) / kUniquePhrases);
    }
};

void Register() {
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        OneRunARepetition(benchmark, kRepetitions);
    };
    for (const int slots : kSlots) {
        const std::string size = std::to_string(slots);
        timed(benchmark::RegisterBenchmark(("BM_Load/" + size).c_str(), BM_Load, slots));
        for (const char* command : {"stats", "kinds"}) {
            timed(benchmark::RegisterBenchmark((std::string("BM_") + command + "/" + size).c_str(),
                                               BM_Command, command, slots));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    TRatioReporter reporter;
    // Measured first, before the timed runs have grown this process's heap.
    const std::int64_t uniqueGrowth = UniqueGrowth();
    const int status = RunInterleaved(
        argc, argv,
        [] {
            Bases();
            Register();
        },
        reporter);
    if (status == 0) {
        reporter.PrintRatios(uniqueGrowth, ProcessTimes(kSlots[std::size(kSlots) - 1]));
    }
    return status;
}
