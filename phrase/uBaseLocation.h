#pragma once

#include <string>
#include <vector>

// The base's file name, wherever it lies.
inline constexpr char kBaseName[] = "base.kvl";
// The folder of the program's own data under each XDG data folder.
inline constexpr char kDataFolder[] = "kvirlan";

// The environment variables the search reads, given explicitly so that callers (and tests)
// need not change the process's own environment. Unset and empty are the same, as the XDG
// base directory rules say.
struct TDataEnvironment {
    std::string Home{};     // $HOME
    std::string DataHome{}; // $XDG_DATA_HOME
    std::string DataDirs{}; // $XDG_DATA_DIRS, folders separated by ':'

    // The variables of the running process.
    static TDataEnvironment FromProcess();
};

// The running executable's full path exactly as the kernel gives it (/proc/self/exe), bytes
// untouched, so a folder name in any code page survives; empty when the system cannot tell.
std::string ExecutablePath();

// Every place the base is looked for, in order, without duplicates:
//   1. beside the executable: ExtractFilePath(exeName) + "base.kvl" (a portable copy);
//   2. $XDG_DATA_HOME/kvirlan/base.kvl, by default $HOME/.local/share (the user's own base);
//   3. kvirlan/base.kvl under each folder of $XDG_DATA_DIRS, by default
//      /usr/local/share:/usr/share (an installed base).
// Relative or empty folders in the variables are ignored; a variable left with no usable
// folder counts as unset. Without an absolute $HOME, the default of 2 is skipped.
std::vector<std::string> BasePlaces(const std::string& exeName, const TDataEnvironment& env);

struct TBaseLocation {
    // The base found, or the place beside the executable when none exists.
    std::string File;
    // A base exists at File.
    bool Found = false;
    // File is the place beside the executable: the program runs as a portable copy.
    bool BesideExecutable = false;
    // Every place looked at, in order.
    std::vector<std::string> Searched;
};

// The first of BasePlaces that FileExists accepts.
TBaseLocation FindBase(const std::string& exeName, const TDataEnvironment& env);

// The lines telling that no base was found and where it was looked for, one place a line
// (shown by ReadablePath), for the standard error stream; the first starts with the
// program's name.
std::string MissingBaseReport(const TBaseLocation& location, const char* program = "kvirlan");
