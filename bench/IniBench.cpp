// Loading a dictionary base: the store against two common INI readers and
// against the floor of reading the file and finding its line ends.

#include "BaseGenerator.h"
#include "TestFiles.h"
#include "Utcoolini.h"

#include <INIReader.h>
// SimpleIni compiles its implementation only where SI_IMPLEMENTATION is
// defined; the bases are Windows-1251 bytes, read without any conversion.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

enum class TBaseSize { Small, Large };

// The generated bases, in a temporary directory that lives for the run.
class TBases {
public:
    TBases() : FSmall(FDirectory.File("small.kvl")), FLarge(FDirectory.File("large.kvl")) {
        WriteBase(FSmall, SmallBase);
        WriteBase(FLarge, LargeBase);
    }

    const std::string& Path(TBaseSize size) const {
        return size == TBaseSize::Small ? FSmall : FLarge;
    }

private:
    TTempDir FDirectory;
    std::string FSmall;
    std::string FLarge;
};

const TBases& Bases() {
    static const TBases bases;
    return bases;
}

void CountBytes(benchmark::State& state, const std::string& path) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_TCoolIni(benchmark::State& state, TBaseSize size) {
    const std::string& path = Bases().Path(size);
    for (auto _ : state) {
        TCoolIni ini(path, true, false, true);
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    CountBytes(state, path);
}

// What the program does for one phrase: load the base, then read a kind's
// slot count and one alternative of each slot.
void BM_TCoolIniPhrase(benchmark::State& state, TBaseSize size) {
    const std::string& path = Bases().Path(size);
    const TBaseShape shape = size == TBaseSize::Small ? SmallBase : LargeBase;
    const std::string kind = std::to_string(shape.Kinds);
    for (auto _ : state) {
        TCoolIni ini(path, true, false, true);
        std::string phrase;
        const std::int32_t slots = ini.ReadInteger(kind, "Count", 0);
        for (std::int32_t s = 1; s <= slots; ++s) {
            const std::string section = kind + "." + std::to_string(s);
            const std::int32_t count = ini.ReadInteger(section, "Count", 0);
            phrase += ini.ReadString(section, std::to_string(count), "");
        }
        benchmark::DoNotOptimize(phrase.data());
    }
    CountBytes(state, path);
}

void BM_SimpleIni(benchmark::State& state, TBaseSize size) {
    const std::string& path = Bases().Path(size);
    for (auto _ : state) {
        CSimpleIniA ini;
        ini.SetQuotes(true);
        if (ini.LoadFile(path.c_str()) < 0) {
            state.SkipWithError("SimpleIni could not load the base");
            break;
        }
        benchmark::DoNotOptimize(&ini);
    }
    CountBytes(state, path);
}

// inih's own C++ reader, which stores every key of the file in a map.
void BM_InihReader(benchmark::State& state, TBaseSize size) {
    const std::string& path = Bases().Path(size);
    for (auto _ : state) {
        INIReader reader(path);
        if (reader.ParseError() != 0) {
            state.SkipWithError("inih could not parse the base");
            break;
        }
        benchmark::DoNotOptimize(&reader);
    }
    CountBytes(state, path);
}

// The floor: read the file in 64 KiB blocks and count its lines with memchr.
void BM_ReadAndCountLines(benchmark::State& state, TBaseSize size) {
    const std::string& path = Bases().Path(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndCountLines(path));
    }
    CountBytes(state, path);
}

} // namespace

BENCHMARK_CAPTURE(BM_TCoolIni, small, TBaseSize::Small);
BENCHMARK_CAPTURE(BM_TCoolIni, large, TBaseSize::Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TCoolIniPhrase, large, TBaseSize::Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimpleIni, small, TBaseSize::Small);
BENCHMARK_CAPTURE(BM_SimpleIni, large, TBaseSize::Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InihReader, small, TBaseSize::Small);
BENCHMARK_CAPTURE(BM_InihReader, large, TBaseSize::Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndCountLines, small, TBaseSize::Small);
BENCHMARK_CAPTURE(BM_ReadAndCountLines, large, TBaseSize::Large)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
