// kvirlan-cli's goals, measured: "make --count 1000000 --seed 1" on the sample base and on
// a generated level-2 base against cat writing the same bytes from a file (the floor), both
// run as programs with their output going into a pipe that this benchmark drains and into a
// regular file; a million phrases in-process of a level-2 kind against the level-1 kind of
// the same size; and check on the 4.5 MB generated base against the store's load of it.
// Repetitions are interleaved and the table at the end divides medians of the same run.

#include "BaseGenerator.h"
#include "BenchMain.h"
#include "TestFiles.h"
#include "Utcoolini.h"
#include "uBaseCheck.h"
#include "uKindRule.h"
#include "uPhrases.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRepetitions = 15;
constexpr char kCli[] = KVIRLAN_CLI;
constexpr char kSampleBase[] = KVIRLAN_SAMPLE_BASE;
constexpr char kPhrases[] = "1000000";

// Starts a program with its standard output on fd and its standard error dropped; its
// pid, or -1.
pid_t Spawn(const std::vector<std::string>& command, int fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The exit status of a program Spawn started, or -1.
int Wait(pid_t pid) {
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                             : -1;
}

// The bases and the floor's file, in a temporary directory that lives for the run.
class TFiles {
public:
    TFiles() {
        FLarge = FDirectory.Write("large.kvl", GenerateBase(LargeBase));
        FFirst = FDirectory.Write("first.kvl", GenerateBase(SmallBase));
        FSecond = FDirectory.Write("second.kvl", GenerateSecondLevelBase(SmallBase));
        FOutput = FDirectory.File("output.txt");
        FSame = SameBytes(kSampleBase, "same-bytes.txt");
        FSecondSame = SameBytes(FSecond, "same-bytes-level2.txt");
    }

    const std::string& Large() const { return FLarge; }
    const std::string& First() const { return FFirst; }
    const std::string& Second() const { return FSecond; }
    const std::string& Output() const { return FOutput; }
    const std::string& Same() const { return FSame; }
    const std::string& SecondSame() const { return FSecondSame; }

private:
    // The very bytes make writes of a base, for cat to copy.
    std::string SameBytes(const std::string& base, const char* name) {
        const std::string file = FDirectory.File(name);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Wait(Spawn({kCli, "make", "--count", kPhrases, "--seed", "1", "--base", base}, fd));
        ::close(fd);
        return file;
    }

    TTempDir FDirectory;
    std::string FLarge;
    std::string FFirst;
    std::string FSecond;
    std::string FOutput;
    std::string FSame;
    std::string FSecondSame;
};

const TFiles& Files() {
    static const TFiles files;
    return files;
}

enum class TSink { Pipe, File };

// Runs the command with its output drained from a pipe, or written to a fresh file.
bool RunInto(const std::vector<std::string>& command, TSink sink) {
    if (sink == TSink::File) {
        const int fd =
            ::open(Files().Output().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ran = Wait(Spawn(command, fd)) == 0;
        ::close(fd);
        return ran;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t pid = Spawn(command, ends[1]);
    ::close(ends[1]);
    static std::array<char, 1 << 16> buffer;
    while (::read(ends[0], buffer.data(), buffer.size()) > 0) {
    }
    ::close(ends[0]);
    return Wait(pid) == 0;
}

void BM_Make(benchmark::State& state, TSink sink, const std::string& base) {
    for (auto _ : state) {
        if (!RunInto({kCli, "make", "--count", kPhrases, "--seed", "1", "--base", base}, sink)) {
            state.SkipWithError("kvirlan-cli make failed");
            return;
        }
    }
}

void BM_CatFloor(benchmark::State& state, TSink sink, const std::string& same) {
    for (auto _ : state) {
        if (!RunInto({"/bin/cat", same}, sink)) {
            state.SkipWithError("cat failed");
            return;
        }
    }
}

// The phrases alone, in this process: the kind's rule once, a million phrases into a buffer.
void BM_MakeInProcess(benchmark::State& state, const std::string& file) {
    TCoolIni base = OpenBase(file);
    const TKindRule plan = ReadKindRule(base, 1);
    std::string buffer(plan.MaxPhraseLength() + TKindRule::kWriteSlack + 1, '\0');
    for (auto _ : state) {
        TRandomSource random;
        random.SeedRandom(1);
        std::size_t bytes = 0;
        for (int i = 0; i < 1000000; ++i) {
            bytes +=
                static_cast<std::size_t>(plan.WritePhrase(random, buffer.data()) - buffer.data()) +
                1;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_StoreLoad(benchmark::State& state) {
    for (auto _ : state) {
        TCoolIni base = OpenBase(Files().Large());
        benchmark::DoNotOptimize(base.SectionCount());
    }
}

void BM_Check(benchmark::State& state) {
    for (auto _ : state) {
        TCoolIni base = OpenBase(Files().Large());
        benchmark::DoNotOptimize(CheckBase(base).size());
    }
}

class TRatioReporter final : public TMedianReporter {
public:
    void PrintRatios() const {
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\nMedians of the wall time of %d interleaved repetitions.\n\n",
                     kRepetitions);
        for (const char* base : {"sample", "level2"}) {
            for (const char* sink : {"pipe", "file"}) {
                const std::string name = std::string(base) + "/" + sink;
                const double make = Median("BM_Make/" + name);
                const double floor = Median("BM_CatFloor/" + name);
                std::fprintf(out,
                             "make 1000000 (%-6s) into a %-4s  %8.1f ms, cat %8.1f ms: %.2fx "
                             "(goal <= 2x)\n",
                             base, sink, make, floor, floor > 0 ? make / floor : 0.0);
            }
        }
        const double check = Median("BM_Check");
        const double load = Median("BM_StoreLoad");
        std::fprintf(out,
                     "check of the 4.5 MB base   %8.2f ms, load %8.2f ms: %.2fx (goal <= 3x)\n",
                     check, load, load > 0 ? check / load : 0.0);
        std::fprintf(out, "1000000 phrases in-process %8.1f ms (sample base)\n",
                     Median("BM_MakeInProcess/sample"));
        const double first = Median("BM_MakeInProcess/level1");
        const double second = Median("BM_MakeInProcess/level2");
        std::fprintf(out,
                     "1000000 phrases in-process, generated kind: level 1 %8.1f ms, level 2 "
                     "%8.1f ms: %.2fx\n",
                     first, second, first > 0 ? second / first : 0.0);
    }
};

void Register() {
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    const std::pair<std::string, std::string> bases[] = {{"sample", kSampleBase},
                                                         {"level2", Files().Second()}};
    for (const auto& [base, file] : bases) {
        const std::string same = base == "sample" ? Files().Same() : Files().SecondSame();
        for (const auto& [name, sink] :
             {std::pair{"pipe", TSink::Pipe}, std::pair{"file", TSink::File}}) {
            timed(benchmark::RegisterBenchmark(("BM_Make/" + base + "/" + name).c_str(), BM_Make,
                                               sink, file));
            timed(benchmark::RegisterBenchmark(("BM_CatFloor/" + base + "/" + name).c_str(),
                                               BM_CatFloor, sink, same));
        }
    }
    timed(benchmark::RegisterBenchmark("BM_MakeInProcess/sample", BM_MakeInProcess,
                                       std::string(kSampleBase)));
    timed(
        benchmark::RegisterBenchmark("BM_MakeInProcess/level1", BM_MakeInProcess, Files().First()));
    timed(benchmark::RegisterBenchmark("BM_MakeInProcess/level2", BM_MakeInProcess,
                                       Files().Second()));
    timed(benchmark::RegisterBenchmark("BM_StoreLoad", BM_StoreLoad)->MinTime(0.05));
    timed(benchmark::RegisterBenchmark("BM_Check", BM_Check)->MinTime(0.05));
}

} // namespace

int main(int argc, char** argv) {
    TRatioReporter reporter;
    const int status = RunInterleaved(
        argc, argv,
        [] {
            Files();
            Register();
        },
        reporter);
    if (status == 0) {
        reporter.PrintRatios();
    }
    return status;
}
