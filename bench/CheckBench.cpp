// check on a base whose every line is a finding, against the store's load of the same base:
// kvirlan-cli's check run whole in this process (its output dropped), for 10^6 and 4 * 10^6
// findings, and the resident growth of each beside the load's. The findings are the worst
// kind for the stream: one slot whose count names alternatives it lacks, so that every
// finding under it waits for the slot's end, and the walk is taken twice. Repetitions are
// interleaved and the table at the end divides medians of the same run.

#include "BaseGenerator.h"
#include "BenchMain.h"
#include "PeakMemory.h"
#include "QuietCli.h"
#include "TestFiles.h"
#include "Utcoolini.h"
#include "uCli.h"
#include "uPhrases.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 5;
constexpr int kFindings[] = {1000000, 4000000};
constexpr double kMiB = 1024.0 * 1024.0;

// One kind of one slot that counts twice its lines, under which every line is "=": the
// first a key no read asks for, the others repeats of it; the slot lacks all it counts.
const TSizedBases& Bases() {
    static const TSizedBases bases(
        kFindings, "findings", [](int lines) { return GenerateSparseSlotBase(lines, 2 * lines); });
    return bases;
}

bool Check(int findings) {
    return RunCliQuietly({"kvirlan-cli", "check", Bases().Path(findings)}) == kExitErrors;
}

bool Load(int findings) {
    const TCoolIni base = OpenBase(Bases().Path(findings));
    return base.LoadStatus() == TLoadStatus::Loaded;
}

void BM_Load(benchmark::State& state, int findings) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Load(findings));
    }
}

void BM_Check(benchmark::State& state, int findings) {
    for (auto _ : state) {
        if (!Check(findings)) {
            state.SkipWithError("check did not find the errors");
            return;
        }
    }
}

// The resident growth of check and of the load alone, each in a child of its own.
struct TGrowth {
    std::int64_t Check = -1;
    std::int64_t Load = -1;
};

std::map<int, TGrowth> Growths() {
    std::map<int, TGrowth> growths;
    for (const int findings : kFindings) {
        growths[findings] = {
            PeakGrowthInChild([] { return true; }, [=] { return Check(findings); }),
            PeakGrowthInChild([] { return true; }, [=] { return Load(findings); })};
    }
    return growths;
}

class TRatioReporter final : public TMedianReporter {
public:
    void PrintRatios(const std::map<int, TGrowth>& growths) const {
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\nMedians of the wall time of %d interleaved repetitions.\n\n",
                     kRepetitions);
        for (const int findings : kFindings) {
            const std::string size = std::to_string(findings);
            const double check = Median("BM_Check/" + size);
            const double load = Median("BM_Load/" + size);
            const TGrowth& growth = growths.at(findings);
            const auto file =
                static_cast<double>(std::filesystem::file_size(Bases().Path(findings)));
            std::fprintf(out,
                         "check of %7d findings (%5.1f MB) %8.1f ms, load %7.1f ms: %.2fx; "
                         "peak growth %6.1f MB, load's %6.1f MB: %.2fx, %.1f bytes a finding\n",
                         findings, file / kMiB, check, load, load > 0 ? check / load : 0.0,
                         static_cast<double>(growth.Check) / kMiB,
                         static_cast<double>(growth.Load) / kMiB,
                         growth.Load > 0
                             ? static_cast<double>(growth.Check) / static_cast<double>(growth.Load)
                             : 0.0,
                         static_cast<double>(growth.Check) / findings);
        }
    }
};

void Register() {
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        OneRunARepetition(benchmark, kRepetitions);
    };
    for (const int findings : kFindings) {
        const std::string size = std::to_string(findings);
        timed(benchmark::RegisterBenchmark(("BM_Load/" + size).c_str(), BM_Load, findings));
        timed(benchmark::RegisterBenchmark(("BM_Check/" + size).c_str(), BM_Check, findings));
    }
}

} // namespace

int main(int argc, char** argv) {
    TRatioReporter reporter;
    Bases();
    // Measured first, before the timed runs have grown this process's heap.
    const std::map<int, TGrowth> growths = Growths();
    const int status = RunInterleaved(argc, argv, Register, reporter);
    if (status == 0) {
        reporter.PrintRatios(growths);
    }
    return status;
}
