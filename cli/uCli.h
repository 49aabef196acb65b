#pragma once

#include "uBaseLocation.h"

#include <string>
#include <string_view>
#include <vector>

// The exit codes of kvirlan-cli, as its manual page lists them.
inline constexpr int kExitOk = 0;
// check: warnings, and no error.
inline constexpr int kExitWarnings = 1;
// A command line that cannot run (unknown option, bad value, no such kind); also check
// finding errors.
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrors = 2;
// make --unique: the kind makes fewer different phrases than asked for; all are printed.
inline constexpr int kExitExhausted = 3;
// The base is missing or cannot be read.
inline constexpr int kExitNoBase = 4;
// The output could not be written.
inline constexpr int kExitWriteFailed = 5;

// Where the tool writes.
class TOutput {
public:
    TOutput() = default;
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;
    virtual ~TOutput() = default;
    // Writes all of bytes; false when some could not be written (errno tells why).
    virtual bool Write(std::string_view bytes) = 0;
};

// An open file descriptor, such as standard output.
class TFdOutput final : public TOutput {
public:
    explicit TFdOutput(int fd) : FFd(fd) {}
    bool Write(std::string_view bytes) override;

private:
    int FFd;
};

// Everything written, kept in Text.
class TStringOutput final : public TOutput {
public:
    bool Write(std::string_view bytes) override {
        Text.append(bytes);
        return true;
    }
    std::string Text;
};

// What the tool takes from its surroundings to find the default base: its executable's
// path and the XDG environment, as the window finds its base.
struct TCliContext {
    std::string ExeName;
    TDataEnvironment Environment;
};

// Runs one command line of kvirlan-cli (arguments[0] is the program's name) and returns
// its exit code. Phrases, lists and reports go to out; the seed, usage errors and what
// keeps a command from running go to err, one line each.
int RunCli(const std::vector<std::string>& arguments, const TCliContext& context, TOutput& out,
           TOutput& err);
