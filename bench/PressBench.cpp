// What a press costs against loading its base when a slot's count lies far above its key
// lines: [1.1] Count=20000064 over ten million lines "=" (20 MB), which a press once
// resolved by asking the store for every key a draw could name. One press as the window
// makes it (a fresh store, the kind's rule, one phrase) and kvirlan-cli's make --count 1000
// run in this process, against the store's load of the same base; and the peak memory of a
// press and of the load alone, as ratios to the file's size. Repetitions are interleaved
// and the table at the end divides medians of the same run.

#include "BaseGenerator.h"
#include "BenchMain.h"
#include "PeakMemory.h"
#include "QuietCli.h"
#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"
#include "uCli.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 7;
constexpr int kLines = 10000000;
// Just above twice the key lines, where a slot once got a table of every alternative.
constexpr std::int32_t kCount = 2 * kLines + 64;

constexpr double MiB = 1024.0 * 1024.0;

const TBaseFile& Base() {
    static const TBaseFile base("sparse.kvl", GenerateSparseSlotBase(kLines, kCount));
    return base;
}

// What one press of the window does: check the base is there, then a fresh store over the
// whole file, the kind's rule and one phrase. True when it made the phrase, which is empty.
bool Press(TRandomSource& random) {
    return FileExists(Base().Path()) && MakePhrase(Base().Path(), 1, random).empty();
}

bool Load() {
    const TCoolIni base = OpenBase(Base().Path());
    return base.SectionCount() == 3; // [Config], [1], [1.1]
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        if (!Load()) {
            state.SkipWithError("the base did not load");
            return;
        }
    }
}

void BM_Press(benchmark::State& state) {
    TRandomSource random;
    random.SeedRandom(1);
    for (auto _ : state) {
        if (!Press(random)) {
            state.SkipWithError("the press made no phrase");
            return;
        }
    }
}

void BM_Make(benchmark::State& state) {
    for (auto _ : state) {
        if (RunCliQuietly({"kvirlan-cli", "make", "--count", "1000", "--kind", "1", "--seed", "1",
                           "--base", Base().Path()}) != kExitOk) {
            state.SkipWithError("make failed");
            return;
        }
    }
}

class TRatioReporter final : public TMedianReporter {
public:
    void PrintRatios(std::int64_t loadGrowth, std::int64_t pressGrowth) const {
        std::FILE* out = stdout;
        std::fflush(out);
        const double load = Median("BM_Load");
        const auto ratio = [load](double time) { return load > 0 ? time / load : 0.0; };
        const double file = static_cast<double>(Base().Size());
        std::fprintf(out,
                     "\nMedians of the wall time of %d interleaved repetitions, on a base of "
                     "%.1f MB.\n\n",
                     kRepetitions, file / MiB);
        std::fprintf(out, "one press             %8.1f ms, load %8.1f ms: %.2fx (goal <= 2x)\n",
                     Median("BM_Press"), load, ratio(Median("BM_Press")));
        std::fprintf(out, "make --count 1000     %8.1f ms, load %8.1f ms: %.2fx\n",
                     Median("BM_Make"), load, ratio(Median("BM_Make")));
        std::fprintf(
            out,
            "peak memory of a press %7.1f MB: %.2fx the file, %.2fx the load's "
            "%.1f MB\n",
            static_cast<double>(pressGrowth) / MiB, static_cast<double>(pressGrowth) / file,
            loadGrowth > 0 ? static_cast<double>(pressGrowth) / static_cast<double>(loadGrowth)
                           : 0.0,
            static_cast<double>(loadGrowth) / MiB);
    }
};

void Register() {
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        OneRunARepetition(benchmark, kRepetitions);
    };
    timed(benchmark::RegisterBenchmark("BM_Load", BM_Load));
    timed(benchmark::RegisterBenchmark("BM_Press", BM_Press));
    timed(benchmark::RegisterBenchmark("BM_Make", BM_Make));
}

} // namespace

int main(int argc, char** argv) {
    TRatioReporter reporter;
    // Made here, so that the children neither make it nor leave a copy behind; measured
    // first, before the timed runs have grown this process's heap.
    Base();
    const std::int64_t loadGrowth = PeakGrowthInChild([] { return true; }, [] { return Load(); });
    const std::int64_t pressGrowth = PeakGrowthInChild([] { return true; },
                                                       [] {
                                                           TRandomSource random;
                                                           random.SeedRandom(1);
                                                           return Press(random);
                                                       });
    const int status = RunInterleaved(argc, argv, Register, reporter);
    if (status == 0) {
        reporter.PrintRatios(loadGrowth, pressGrowth);
    }
    return status;
}
