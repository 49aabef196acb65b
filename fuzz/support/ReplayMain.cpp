// Runs kept inputs through a fuzz target once each, without libFuzzer, so that an
// ordinary build replays every finding and the corpus as a test.
//   <target>_replay FOLDER|FILE...
// A folder stands for its files in name order; a missing folder for none. Exits 0 when
// every input ran through, 1 when there was nothing to run; a failed check ends the
// process by its signal, after naming the input on stderr.
#include "TestFiles.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

constexpr int kFatalSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};

// The input being run, kept where a signal handler may read it.
char CurrentInput[4096];
// What each fatal signal did before, so a sanitizer's own report still follows ours.
struct sigaction PreviousActions[std::size(kFatalSignals)];

void ReportInputAndDie(int signal) {
    constexpr char kPrefix[] = "replay: failed on ";
    ssize_t ignored = ::write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    ignored = ::write(STDERR_FILENO, CurrentInput, std::strlen(CurrentInput));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    static_cast<void>(ignored);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] == signal) {
            ::sigaction(signal, &PreviousActions[i], nullptr);
        }
    }
    std::raise(signal);
}

std::vector<fs::path> Inputs(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path named = argv[i];
        if (!fs::is_directory(named)) {
            if (fs::exists(named)) {
                inputs.push_back(named);
            }
            continue;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(named)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    struct sigaction report {};
    report.sa_handler = ReportInputAndDie;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        ::sigaction(kFatalSignals[i], &report, &PreviousActions[i]);
    }
    const std::vector<fs::path> inputs = Inputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    for (const fs::path& input : inputs) {
        const std::string name = input.string();
        const std::size_t length = std::min(name.size(), sizeof CurrentInput - 1);
        std::memcpy(CurrentInput, name.data(), length);
        CurrentInput[length] = '\0';
        const std::string bytes = ReadBytes(name);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs ran through\n", inputs.size());
    return 0;
}
