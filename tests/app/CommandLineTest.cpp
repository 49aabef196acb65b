/*
 * Runs HandleCommandLine with string streams in place of standard output and error, and checks
 * what it answers. Help and version print to the output and exit 0. Unknown options, or more or
 * fewer than one file where one is given, write one "kvirlan: " line to the error stream and exit
 * with kUsageError. Toolkit options and a single file leave the exit code empty and name the base.
 */
#include "uCommandLine.h"

#include "Version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct TRun {
    std::optional<int> ExitCode;
    std::string BaseFile;
    std::string Out;
    std::string Err;
};

using TArguments = std::vector<std::string>;

// Puts "kvirlan" in front as the program name, so callers pass only the arguments after it.
TRun Answer(const TArguments& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    TArguments line = {"kvirlan"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    const TCommandLine answer = HandleCommandLine(line, out, err);
    return {answer.ExitCode, answer.BaseFile, out.str(), err.str()};
}

// Only labels failing expectations: each argument is followed by a space, and an empty list gives
// "".
std::string Joined(const TArguments& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        line += argument + ' ';
    }
    return line;
}

TEST(HandleCommandLine, HelpAndVersionAnswerAndEnd) {
    const std::string version = std::string("kvirlan ") + kVersion + "\n";
    for (const char* option : {"--version", "-v"}) {
        const TRun run = Answer({option});
        EXPECT_EQ(run.ExitCode, 0) << option;
        EXPECT_EQ(run.Out, version) << option;
        EXPECT_EQ(run.Err, "") << option;
    }
    for (const char* option : {"--help", "-h"}) {
        const TRun run = Answer({option});
        EXPECT_EQ(run.ExitCode, 0) << option;
        for (const char* shown : {"--help", "--version", "[FILE]"}) {
            EXPECT_NE(run.Out.find(shown), std::string::npos)
                << option << " does not show " << shown;
        }
        EXPECT_EQ(run.Out.find("-platform"), std::string::npos)
            << "the toolkit's options stay unlisted";
    }
}

// Includes an empty argument and "-platform" with no value after it, both expected to fail.
TEST(HandleCommandLine, UnknownOptionsAndAnyButOneBaseAreOneLineAndExitCodeTwo) {
    for (const TArguments& arguments :
         {TArguments{"--bogus"}, TArguments{"-x"}, TArguments{"--bogus", "--other"},
          TArguments{"-platform"}, TArguments{"a.kvl", "b.kvl"}, TArguments{""},
          TArguments{"--\xD0\xB6"}}) {
        const TRun run = Answer(arguments);
        EXPECT_EQ(run.ExitCode, kUsageError) << Joined(arguments);
        EXPECT_EQ(run.Out, "");
        ASSERT_FALSE(run.Err.empty());
        EXPECT_EQ(run.Err.rfind("kvirlan: ", 0), 0u) << run.Err;
        // The first newline being the last character means the message is exactly one line.
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << "one line: " << run.Err;
    }
    // An argument is quoted as it was given, whatever its bytes.
    EXPECT_NE(Answer({"--\xD0\xB6"}).Err.find("\xD0\xB6"), std::string::npos);
    // With two bases, the second is quoted in single quotes with its non-UTF-8 byte kept.
    EXPECT_NE(Answer({"a.kvl", "\xEA.kvl"}).Err.find("'\xEA.kvl'"), std::string::npos);
}

struct TStartCase {
    TArguments Arguments;
    std::string BaseFile;
};

TEST(HandleCommandLine, NoOptionsOrTheToolkitsOwnStartTheWindowWithTheBaseNamed) {
    // The "--" case expects option parsing to stop there, so "-base.kvl" is taken as the file.
    const TStartCase cases[] = {
        {{}, ""},
        {{"-platform", "xcb"}, ""},
        {{"-style=fusion", "-reverse"}, ""},
        {{"my-base.kvl"}, "my-base.kvl"},
        {{"-platform", "xcb", "/tmp/b.kvl"}, "/tmp/b.kvl"},
        {{"--", "-base.kvl"}, "-base.kvl"},
        // A file name that is not UTF-8 (Windows-1251 "база") comes back byte for byte.
        {{"\xE1\xE0\xE7\xE0.kvl"}, "\xE1\xE0\xE7\xE0.kvl"},
    };
    for (const TStartCase& c : cases) {
        const TRun run = Answer(c.Arguments);
        EXPECT_EQ(run.ExitCode, std::nullopt) << Joined(c.Arguments);
        EXPECT_EQ(run.BaseFile, c.BaseFile) << Joined(c.Arguments);
        // When the window is to start, nothing at all is printed.
        EXPECT_EQ(run.Out + run.Err, "");
    }
}

} // namespace
