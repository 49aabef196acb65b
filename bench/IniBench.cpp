// Loading a dictionary base: the store against two common INI readers and
// against the floor of reading the file and counting its lines; one press;
// the bases whose section order defeats a linear section search; and the peak
// memory of a load. Every timed benchmark runs in repetitions that Google
// Benchmark interleaves at random with those of the others, and the table at
// the end divides medians taken in the same run, so that a machine busy with
// other work slows the store and its floor alike.

#include "BaseGenerator.h"
#include "BenchMain.h"
#include "PeakMemory.h"
#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <INIReader.h>
// SimpleIni compiles its implementation only where SI_IMPLEMENTATION is
// defined; the bases are Windows-1251 bytes, read without any conversion.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Each timed benchmark runs this many repetitions, and every median in the table is taken over
// them.
constexpr int kRepetitions = 20;
// Bytes in a mebibyte, for the sizes and the peak counters.
constexpr double kMiB = 1024.0 * 1024.0;
// Kinds in the catalogue bases, slots in the one-kind bases.
constexpr int kManyKinds = 100000;
constexpr int kManySlots = 50000;

// The bases, by name, in a temporary directory that lives for the run.
class TBases {
public:
    // Generates every base once, each under the name Register and PrintRatios look it up by; the
    // level-2 and lone-CR bases are built from the same size presets as their plain ones, so each
    // pair in the table shares a preset.
    TBases() {
        Add("small", GenerateBase(SmallBase));
        Add("large", GenerateBase(LargeBase));
        Add("small_level2", GenerateSecondLevelBase(SmallBase));
        Add("large_level2", GenerateSecondLevelBase(LargeBase));
        Add("huge", GenerateBase(HugeBase));
        Add("large_lone_cr", GenerateBaseWithLoneCr(LargeBase));
        Add("huge_lone_cr", GenerateBaseWithLoneCr(HugeBase));
        Add("kinds_ascending", GenerateKindsBase(kManyKinds, TSectionOrder::Ascending));
        Add("kinds_descending", GenerateKindsBase(kManyKinds, TSectionOrder::Descending));
        Add("slots_ascending", GenerateSlotsBase(kManySlots, TSectionOrder::Ascending));
        Add("slots_descending", GenerateSlotsBase(kManySlots, TSectionOrder::Descending));
    }

    // at() throws std::out_of_range for a name no Add registered, so a mistyped base name fails
    // instead of yielding an empty path.
    const std::string& Path(const std::string& name) const { return FPaths.at(name); }
    // Asks the file system for the size on each call; 3 145 728 bytes gives 3.00.
    double SizeMiB(const std::string& name) const {
        return static_cast<double>(std::filesystem::file_size(Path(name))) / kMiB;
    }

private:
    // A name added twice would point at the later write.
    void Add(const std::string& name, const std::string& bytes) {
        FPaths[name] = FDirectory.Write(name + ".kvl", bytes);
    }

    TTempDir FDirectory;
    std::map<std::string, std::string> FPaths;
};

// A function-local static, so the bases are generated on the first call and live until exit; main
// calls it in setup, before any benchmark is registered or timed.
const TBases& Bases() {
    static const TBases bases;
    return bases;
}

// Reports iterations times the file's size, so 40 iterations over a 2 MiB base show 80 MiB
// processed; each loader calls it after its loop, even when the loop stopped on an error.
void CountBytes(benchmark::State& state, const std::string& path) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadTCoolIni(benchmark::State& state, const std::string& base) {
    const std::string& path = Bases().Path(base);
    for (auto _ : state) {
        TCoolIni ini = OpenStore(path);
        // A store that did not reach Loaded counts as a failure; the loop must end once
        // SkipWithError is called, hence the break.
        if (ini.LoadStatus() != TLoadStatus::Loaded) {
            state.SkipWithError("the store did not load the base");
            break;
        }
        // Keeps the load and its result from being optimised away.
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    CountBytes(state, path);
}

void BM_LoadSimpleIni(benchmark::State& state, const std::string& base) {
    const std::string& path = Bases().Path(base);
    for (auto _ : state) {
        CSimpleIniA ini;
        // Turns on SimpleIni's handling of quoted values.
        ini.SetQuotes(true);
        // LoadFile reports failure as a negative error code.
        if (ini.LoadFile(path.c_str()) < 0) {
            state.SkipWithError("SimpleIni could not load the base");
            break;
        }
        benchmark::DoNotOptimize(&ini);
    }
    CountBytes(state, path);
}

// inih's own C++ reader, which stores every key of the file in a map.
void BM_LoadInih(benchmark::State& state, const std::string& base) {
    const std::string& path = Bases().Path(base);
    for (auto _ : state) {
        INIReader reader(path);
        // ParseError is 0 only on success; it is -1 when the file cannot be opened and otherwise
        // the line of the first error.
        if (reader.ParseError() != 0) {
            state.SkipWithError("inih could not parse the base");
            break;
        }
        benchmark::DoNotOptimize(&reader);
    }
    CountBytes(state, path);
}

// The floor: read the file in 64 KiB blocks and count its lines with memchr.
void BM_LoadFloor(benchmark::State& state, const std::string& base) {
    const std::string& path = Bases().Path(base);
    for (auto _ : state) {
        // A negative count means the file could not be opened.
        if (ReadAndCountLines(path) < 0) {
            state.SkipWithError("cannot open the base");
            break;
        }
    }
    CountBytes(state, path);
}

// One press as the window makes it: a fresh store over the base and a phrase
// of the given kind, with the random source running on from press to press.
void BM_Press(benchmark::State& state, const std::string& base, std::int32_t kind) {
    // The source is seeded once outside the loop, so every iteration makes its phrase from a state
    // that runs on, as successive presses would.
    const std::string& path = Bases().Path(base);
    TRandomSource random;
    random.SeedRandom(1);
    // An untimed first press checks that the kind makes a phrase at all; an empty phrase skips the
    // benchmark.
    if (MakePhrase(path, kind, random).empty()) {
        state.SkipWithError("the press made no phrase");
        return;
    }
    for (auto _ : state) {
        const std::string phrase = MakePhrase(path, kind, random);
        benchmark::DoNotOptimize(phrase.data());
    }
    CountBytes(state, path);
}

// The catalogue read of the window's start.
void BM_Catalogue(benchmark::State& state, const std::string& base) {
    const std::string& path = Bases().Path(base);
    for (auto _ : state) {
        // Both catalogue bases are generated with kManyKinds kinds, so any other count means the
        // read stopped short.
        const TCatalogue catalogue = ReadCatalogue(path);
        if (catalogue.Names.size() != static_cast<std::size_t>(kManyKinds)) {
            state.SkipWithError("the catalogue is incomplete");
            break;
        }
        benchmark::DoNotOptimize(catalogue.Names.data());
    }
    CountBytes(state, path);
}

// The peak memory of one load, as a ratio to the file's size.
void BM_PeakMemoryOfLoad(benchmark::State& state, const std::string& base) {
    // PeakGrowthInChild is given two loads, first of the small base and then of the measured one;
    // a negative result is taken to mean no figure can be had here.
    const std::string& path = Bases().Path(base);
    std::int64_t peak = 0;
    for (auto _ : state) {
        const auto load = [](const std::string& file) {
            const TCoolIni ini = OpenStore(file);
            return ini.LoadStatus() == TLoadStatus::Loaded;
        };
        const std::int64_t growth = PeakGrowthInChild([&] { return load(Bases().Path("small")); },
                                                      [&] { return load(path); });
        if (growth < 0) {
            state.SkipWithError("cannot measure the peak memory of a load here");
            return;
        }
        // The largest growth over the iterations is kept; registration asks for one iteration, so
        // it is that one's.
        peak = std::max(peak, growth);
    }
    const double size = static_cast<double>(std::filesystem::file_size(path));
    // peak_ratio is growth over file size, so 30 MiB of growth on a 10 MiB base gives 3.0.
    state.counters["peak_MiB"] = static_cast<double>(peak) / kMiB;
    state.counters["peak_ratio"] = static_cast<double>(peak) / size;
    state.counters["file_MiB"] = size / kMiB;
}

// Collects the median of every timed benchmark while the console shows the
// runs, then prints the ratios the store's goals are stated in.
class TRatioReporter final : public TMedianReporter {
public:
    // Medians are of CPU time, as the table's heading says.
    TRatioReporter() : TMedianReporter(TClock::Cpu) {}

    // The peak benchmarks are not repeated, so their results arrive as iteration runs carrying
    // peak_ratio, while the repeated ones report only aggregates; each ratio is kept under the
    // run's function name before the runs pass on to the median collection.
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration &&
                run.counters.count("peak_ratio")) {
                FPeaks[run.run_name.function_name] = run.counters.at("peak_ratio");
            }
        }
        TMedianReporter::ReportRuns(reports);
    }

    // Every row reads medians by the names Register gave; a ratio whose value or divisor is not
    // positive prints as a dash.
    void PrintRatios() const {
        std::ostream& out = GetOutputStream();
        out << "\nMedians of the CPU time of " << kRepetitions
            << " interleaved repetitions; ratios within this run.\n\n";
        out << "load, as a ratio to the floor on the same base:\n";
        Row(out, {"base", "MiB", "floor ms", "TCoolIni", "SimpleIni", "inih"});
        // These five bases must match the load loop in Register.
        for (const char* base : {"small", "large", "huge", "large_lone_cr", "huge_lone_cr"}) {
            const double floor = Median("BM_LoadFloor/" + std::string(base));
            Row(out, {base, Fixed(Bases().SizeMiB(base), 2), Fixed(floor, 3),
                      Ratio("BM_LoadTCoolIni/" + std::string(base), floor),
                      Ratio("BM_LoadSimpleIni/" + std::string(base), floor),
                      Ratio("BM_LoadInih/" + std::string(base), floor)});
        }
        // Divides the lone-CR base's load by that of the plain base of the same preset.
        out << "\none lone CR, as a ratio to the same base without it (TCoolIni load):\n";
        for (const char* base : {"large", "huge"}) {
            Row(out, {base, Ratio("BM_LoadTCoolIni/" + std::string(base) + "_lone_cr",
                                  Median("BM_LoadTCoolIni/" + std::string(base)))});
        }
        out << "\none press (MakePhrase), ms and as a ratio to the floor on the same base:\n";
        for (const char* base : {"small", "large", "huge"}) {
            Row(out, {base, Fixed(Median("BM_Press/" + std::string(base)), 3),
                      Ratio("BM_Press/" + std::string(base),
                            Median("BM_LoadFloor/" + std::string(base)))});
        }
        // Each level-2 press uses the same kind number as the level-1 press on its preset, as
        // listed in Register.
        out << "\na press of a level-2 kind, ms and as a ratio to the level-1 kind of the same "
               "size (goal <= 1.5x):\n";
        for (const char* base : {"small", "large"}) {
            const std::string second = std::string("BM_Press/") + base + "_level2";
            Row(out, {base, Fixed(Median(second), 3),
                      Ratio(second, Median("BM_Press/" + std::string(base)))});
        }
        // Each row divides the descending base's median by that of the ascending base of the same
        // count, 100 000 kinds or 50 000 slots.
        out << "\nsections in descending order, ms and as a ratio to ascending:\n";
        Row(out, {"catalogue of " + std::to_string(kManyKinds) + " kinds",
                  Fixed(Median("BM_Catalogue/kinds_descending"), 3),
                  Ratio("BM_Catalogue/kinds_descending", Median("BM_Catalogue/kinds_ascending"))});
        Row(out, {"press of a kind of " + std::to_string(kManySlots) + " slots",
                  Fixed(Median("BM_Press/slots_descending"), 3),
                  Ratio("BM_Press/slots_descending", Median("BM_Press/slots_ascending"))});
        // FPeaks is a map, so the rows come in name order, for whichever peak benchmarks ran.
        out << "\npeak memory of a load, as a ratio to the file size:\n";
        for (const auto& [name, ratio] : FPeaks) {
            Row(out, {name, Fixed(ratio, 3)});
        }
    }

private:
    // A median of 6.0 ms against 2.0 ms gives "3.000x"; a non-positive value on either side gives
    // "-".
    std::string Ratio(const std::string& name, double to) const {
        const double value = Median(name);
        return value > 0 && to > 0 ? Fixed(value / to, 3) + "x" : "-";
    }
    // snprintf cuts anything past 31 characters rather than overrunning the buffer.
    static std::string Fixed(double value, int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return text;
    }
    // Pads the first cell to 36 columns and each later one, after a separating space, to 11; a
    // wider cell gets no padding and pushes the rest right, so "small" is followed by 31 spaces.
    static void Row(std::ostream& out, const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int width = i == 0 ? 36 : 11;
            out << (i == 0 ? std::string() : " ") << std::string(cells[i])
                << std::string(static_cast<std::size_t>(
                                   std::max(0, width - static_cast<int>(cells[i].size()))),
                               ' ');
        }
        out << '\n';
    }

    std::map<std::string, double> FPeaks;
};

// Timed benchmarks report only their aggregates, which leaves the iteration runs ReportRuns looks
// at to the peak benchmarks; each repetition runs for at least 0.05 s.
void Register() {
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.05)
            ->Unit(benchmark::kMillisecond);
    };
    // Each base gets the floor and all three readers, so every load row has its divisor from the
    // same run.
    for (const char* base : {"small", "large", "huge", "large_lone_cr", "huge_lone_cr"}) {
        const std::string name(base);
        timed(benchmark::RegisterBenchmark(("BM_LoadFloor/" + name).c_str(), BM_LoadFloor, name));
        timed(benchmark::RegisterBenchmark(("BM_LoadTCoolIni/" + name).c_str(), BM_LoadTCoolIni,
                                           name));
        timed(benchmark::RegisterBenchmark(("BM_LoadSimpleIni/" + name).c_str(), BM_LoadSimpleIni,
                                           name));
        timed(benchmark::RegisterBenchmark(("BM_LoadInih/" + name).c_str(), BM_LoadInih, name));
    }
    // The small bases press kind SmallBase.Kinds, large and huge the kind at half their count;
    // each level-2 base presses the same kind as its level-1 base, and the one-kind slots bases
    // press kind 1.
    const std::pair<const char*, std::int32_t> presses[] = {
        {"small", SmallBase.Kinds},
        {"large", LargeBase.Kinds / 2},
        {"huge", HugeBase.Kinds / 2},
        {"small_level2", SmallBase.Kinds},
        {"large_level2", LargeBase.Kinds / 2},
        {"slots_ascending", 1},
        {"slots_descending", 1},
    };
    for (const auto& [base, kind] : presses) {
        timed(benchmark::RegisterBenchmark(("BM_Press/" + std::string(base)).c_str(), BM_Press,
                                           std::string(base), kind));
    }
    for (const char* base : {"kinds_ascending", "kinds_descending"}) {
        timed(benchmark::RegisterBenchmark(("BM_Catalogue/" + std::string(base)).c_str(),
                                           BM_Catalogue, std::string(base)));
    }
    // Not passed to timed: one iteration and no repetitions, since the figure is a peak rather
    // than a time.
    for (const char* base : {"small", "large", "huge"}) {
        benchmark::RegisterBenchmark(("BM_PeakMemoryOfLoad/" + std::string(base)).c_str(),
                                     BM_PeakMemoryOfLoad, std::string(base))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

// The setup builds the bases before registering anything, and the ratios print only when the run
// returned 0.
int main(int argc, char** argv) {
    TRatioReporter reporter;
    const int status = RunInterleaved(
        argc, argv,
        [] {
            Bases();
            Register();
        },
        reporter);
    if (status == 0) {
        reporter.PrintRatios();
    }
    return status;
}
