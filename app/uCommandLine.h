#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The exit code of a command line with an unknown option, a missing value or more than one
// base.
inline constexpr int kUsageError = 2;

// What the command line asks of the program.
struct TCommandLine {
    // Set when the program should end right away (0, or kUsageError).
    std::optional<int> ExitCode;
    // The base named for this run (FILE), its bytes exactly as given; empty when none is named.
    std::string BaseFile;
};

// Reads the command line, its arguments as bytes, the program's name first. --help (-h)
// prints the usage to `out`, --version (-v) prints "kvirlan VERSION" to `out`, and an unknown
// option, an empty FILE or a second FILE print one line to `err`; each of these ends the
// program. One further argument names the base for the run, whatever its bytes. The
// toolkit's own options (-platform NAME, -style NAME, -reverse, ...) are let through for the
// application object to take. Needs an application object (a QCoreApplication will do).
TCommandLine HandleCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                               std::ostream& err);

// The same for main(): before any window or display, over the process's arguments and its
// standard streams.
TCommandLine HandleCommandLine(int argc, char** argv);
