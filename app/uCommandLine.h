#pragma once

#include <QStringList>
#include <optional>
#include <ostream>

// The exit code of a command line with an unknown option or a missing value.
inline constexpr int kUsageError = 2;

// Answers the options that need no window: --help (-h) prints the usage to `out`, --version
// (-v) prints "kvirlan VERSION" to `out`, and an unknown option prints one line to `err`.
// Returns the exit code when the program should end right away (0, or kUsageError), nothing
// when it should start its window. The toolkit's own options (-platform NAME, -style NAME,
// -reverse, ...) are let through for the application object to take; other arguments are
// ignored. Needs an application object (a QCoreApplication will do).
std::optional<int> HandleCommandLine(const QStringList& arguments, std::ostream& out,
                                     std::ostream& err);

// The same for main(): before any window or display, over the process's arguments and its
// standard streams.
std::optional<int> HandleCommandLine(int argc, char** argv);
