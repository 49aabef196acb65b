// A base of about 100 MB: the time of one press (a fresh store over the whole
// file, then one phrase) against the floor of reading the file and counting
// its lines, the store's construction alone, and the peak memory of loading
// the catalogue and making one phrase, as a ratio to the file's size.

#include "BaseGenerator.h"
#include "PeakMemory.h"
#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// 1000 kinds of 10 slots with 450 alternatives each: about 100 MB, with a
// long section list (11001 sections) and long key lists (451 lines) at once.
constexpr TBaseShape BigBase{1000, 10, 450};
// A kind in the middle of the file, so a press searches half the sections.
constexpr std::int32_t MidKind = BigBase.Kinds / 2;

constexpr double MiB = 1024.0 * 1024.0;

const TBaseFile& Base() {
    static const TBaseFile base("base.kvl", GenerateBase(BigBase));
    return base;
}

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(Base().Size()));
    state.counters["file_MB"] = static_cast<double>(Base().Size()) / MiB;
}

// What one press does: check the base is there, then a store over the whole
// file and one phrase of a mid kind.
std::string Press(TRandomSource& random) {
    if (!FileExists(Base().Path())) {
        return {};
    }
    return MakePhrase(Base().Path(), MidKind, random);
}

void BM_PeakMemoryOfLoadAndPress(benchmark::State& state) {
    // Made here, so that the child neither makes it nor leaves a copy behind.
    Base();
    std::int64_t peak = 0;
    for (auto _ : state) {
        // The start-up load of the catalogue, then one press.
        const std::int64_t growth = PeakGrowthInChild(
            [] { return true; },
            [] {
                TRandomSource random;
                random.SeedRandom(1);
                const TCatalogue catalogue = ReadCatalogue(Base().Path());
                return catalogue.KindCount == BigBase.Kinds && !Press(random).empty();
            });
        if (growth < 0) {
            state.SkipWithError("the child could not load the base and make a phrase");
            return;
        }
        peak = std::max(peak, growth);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / MiB;
    state.counters["peak_ratio"] = static_cast<double>(peak) / static_cast<double>(Base().Size());
    state.counters["file_MB"] = static_cast<double>(Base().Size()) / MiB;
}

void BM_Press(benchmark::State& state) {
    TRandomSource random;
    random.SeedRandom(1);
    if (Press(random).empty()) {
        state.SkipWithError("the press made no phrase");
        return;
    }
    for (auto _ : state) {
        const std::string phrase = Press(random);
        benchmark::DoNotOptimize(phrase.data());
    }
    CountBytes(state);
}

void BM_StoreConstruction(benchmark::State& state) {
    Base();
    for (auto _ : state) {
        TCoolIni ini = OpenStore(Base().Path());
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    CountBytes(state);
}

// The floor: read the file in 64 KiB blocks and count its lines with memchr.
void BM_ReadAndCountLines(benchmark::State& state) {
    for (auto _ : state) {
        if (ReadAndCountLines(Base().Path()) < 0) {
            state.SkipWithError("cannot open the base");
            return;
        }
    }
    CountBytes(state);
}

} // namespace

// The memory child runs first, before the other benchmarks have touched the heap.
BENCHMARK(BM_PeakMemoryOfLoadAndPress)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Press)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreConstruction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCountLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
