#include "uCommandLine.h"

#include "Version.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct TRun {
    std::optional<int> ExitCode;
    std::string Out;
    std::string Err;
};

TRun Answer(const QStringList& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    TRun run;
    run.ExitCode = HandleCommandLine(QStringList{QStringLiteral("kvirlan")} + arguments, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

TEST(HandleCommandLine, HelpAndVersionAnswerAndEnd) {
    const std::string version = std::string("kvirlan ") + kVersion + "\n";
    for (const char* option : {"--version", "-v"}) {
        const TRun run = Answer({QString::fromLatin1(option)});
        EXPECT_EQ(run.ExitCode, 0) << option;
        EXPECT_EQ(run.Out, version) << option;
        EXPECT_EQ(run.Err, "") << option;
    }
    for (const char* option : {"--help", "-h"}) {
        const TRun run = Answer({QString::fromLatin1(option)});
        EXPECT_EQ(run.ExitCode, 0) << option;
        for (const char* shown : {"--help", "--version"}) {
            EXPECT_NE(run.Out.find(shown), std::string::npos)
                << option << " does not show " << shown;
        }
        EXPECT_EQ(run.Out.find("-platform"), std::string::npos)
            << "the toolkit's options stay unlisted";
    }
}

TEST(HandleCommandLine, UnknownOptionsAreOneLineAndExitCodeTwo) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("-x")},
          QStringList{QStringLiteral("--bogus"), QStringLiteral("--other")},
          QStringList{QStringLiteral("-platform")}}) {
        const TRun run = Answer(arguments);
        EXPECT_EQ(run.ExitCode, kUsageError) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.Out, "");
        ASSERT_FALSE(run.Err.empty());
        EXPECT_EQ(run.Err.rfind("kvirlan: ", 0), 0u) << run.Err;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << "one line: " << run.Err;
    }
}

TEST(HandleCommandLine, NoOptionsOrTheToolkitsOwnStartTheWindow) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")},
          QStringList{QStringLiteral("-style=fusion"), QStringLiteral("-reverse")},
          QStringList{QStringLiteral("some-file")}}) {
        const TRun run = Answer(arguments);
        EXPECT_EQ(run.ExitCode, std::nullopt) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.Out + run.Err, "");
    }
}

} // namespace
