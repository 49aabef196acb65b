/*
 * Reads bases through TCoolIni stores opened by OpenStore on files written to a temporary
 * directory. The tests fix the file syntax case by case, integer reads, the section cursor that
 * later reads start from, and FindKey. They also cover loading removed, unreadable, unopenable and
 * replaced files, and a sample base against its dump. Options such as IgnoreCase, ReadOnly and
 * ShowErrors are passed per store, and any errors shown are recorded by the ShowErrorsTest
 * fixture.
 */
#include "ErrorRecorder.h"
#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// None of the test files holds this value, so getting it back shows the read found nothing.
const std::string Default = "<default>";

struct TReadCase {
    std::string Name;
    std::string File;
    std::string Section;
    std::string Key;
    std::optional<std::string> Value; // nullopt: the read gives its default
};

// Prints a case by its Name, so a failure names its syntax case.
void PrintTo(const TReadCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReadStringTest : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadStringTest, ReadsByTheFileSyntax) {
    const TReadCase& c = GetParam();
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("base.kvl", c.File));
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, Default), c.Value.value_or(Default));
}

// In these cases a header is a whole trimmed line in brackets, with the name trimmed inside them.
// A key line is cut at its first '=': the key keeps its blanks, and the value is trimmed and then
// loses one pair of enclosing quotes. Only LF ends a line, a CR anywhere is dropped, 0x1A ends the
// text, and the first of two equal keys wins.
INSTANTIATE_TEST_SUITE_P(
    IniSyntax, ReadStringTest,
    testing::Values(
        TReadCase{"EmptyFile", "", "A", "x", {}},
        TReadCase{"OnlyBlankLines", "\n  \n\t\r\n", "", "", {}},
        TReadCase{"KeyAboveTheFirstHeader", "x=1\n[A]\ny=2", "A", "x", {}},
        TReadCase{"BlanksInsideTheBrackets", "[ 1.2 ]\nx=1", "1.2", "x", "1"},
        TReadCase{"BlanksInsideTheName", "[\tA B ]\nx=1", "A B", "x", "1"},
        TReadCase{"EmptySectionName", "[]\nx=1", "", "x", "1"},
        TReadCase{"HeaderWithTextAfterIsDropped", "[A]\n[1] x\ny=2", "A", "y", "2"},
        TReadCase{"HeaderWithTextAfterOpensNothing", "[A]\n[1] x\ny=2", "1", "y", {}},
        TReadCase{"BracketLineWithEqualsIsAKey", "[A]\n[1]=x", "A", "[1]", "x"},
        TReadCase{"LoneBracketIsNoHeader", "[A]\n[\nx=1", "A", "x", "1"},
        TReadCase{"UnclosedBracketIsNoHeader", "[B]\n[A\nx=1", "B", "x", "1"},
        TReadCase{"LinesAreTrimmed", " \t[A] \r\n\t x=1 \t", "A", "x", "1"},
        TReadCase{"BlankBeforeEqualsBelongsToTheKey", "[A]\nCount = 5", "A", "Count", {}},
        TReadCase{"KeyWithItsBlank", "[A]\nCount = 5", "A", "Count ", "5"},
        TReadCase{"LineWithoutEqualsIsDropped", "[A]\nx\nx=2", "A", "x", "2"},
        TReadCase{"FirstOfTwoKeys", "[A]\nx=1\nx=2", "A", "x", "1"},
        TReadCase{"MoreEqualsBelongToTheValue", "[A]\nx=a=b", "A", "x", "a=b"},
        TReadCase{"EmptyKey", "[A]\n=v", "A", "", "v"},
        TReadCase{"EmptyValueIsNoDefault", "[A]\nx=", "A", "x", ""},
        TReadCase{"ValueIsTrimmed", "[A]\nx=\t a b \x01", "A", "x", "a b"},
        TReadCase{"NoBreakSpaceIsNotTrimmed", "[A]\nx=\xA0v\xA0", "A", "x", "\xA0v\xA0"},
        TReadCase{"QuotesKeepBlanks", "[A]\nx=\" ab \"", "A", "x", " ab "},
        TReadCase{"QuotesAfterTrimming", "[A]\nx=  \"a\"  ", "A", "x", "a"},
        TReadCase{"TwoQuotesAreEmpty", "[A]\nx=\"\"", "A", "x", ""},
        TReadCase{"LoneQuoteIsEmpty", "[A]\nx=\"", "A", "x", ""},
        TReadCase{"OnlyOnePairIsRemoved", "[A]\nx=\"\"a\"\"", "A", "x", "\"a\""},
        TReadCase{"QuoteAtTheStartOnlyStays", "[A]\nx=\"ab", "A", "x", "\"ab"},
        TReadCase{"QuoteAtTheEndOnlyStays", "[A]\nx=ab\"", "A", "x", "ab\""},
        TReadCase{"SectionIgnoresCase", "[CONFIG]\nCount=5", "Config", "Count", "5"},
        TReadCase{"KeyIgnoresCase", "[A]\nCOUNT=5", "a", "count", "5"},
        // ИМЯ / имя in the section [КИНО] / кино, Windows-1251.
        TReadCase{"CyrillicIgnoresCase", "[\xCA\xC8\xCD\xCE]\n\xC8\xCC\xDF=\xDF",
                  "\xEA\xE8\xED\xEE", "\xE8\xEC\xFF", "\xDF"},
        TReadCase{"CrLfLineEnds", "[A]\r\nx=1\r\ny=2\r\n", "A", "y", "2"},
        TReadCase{"CrAloneMakesOneLine", "[A]\rx=1\r", "A", "x", {}},
        TReadCase{"CrInsideALineIsDropped", "[A\r]\nx=1\r2", "A", "x", "12"},
        TReadCase{"SubEndsTheFile", "[A]\nx=1\x1A\ny=2", "A", "x", "1"},
        TReadCase{"NothingAfterSubIsRead", "[A]\nx=1\x1A\ny=2", "A", "y", {}},
        TReadCase{"NulInsideAValueIsKept", "[A]\nx=a\0b"s, "A", "x", "a\0b"s},
        TReadCase{"LastLineWithoutLf", "[A]\nx=last", "A", "x", "last"},
        TReadCase{"MissingSection", "[A]\nx=1", "B", "x", {}},
        TReadCase{"MissingKey", "[A]\nx=1", "A", "y", {}}),
    [](const testing::TestParamInfo<TReadCase>& info) { return info.param.Name; });

// The line "a=" plus its value is 1000 bytes before its CR LF. The 300000-byte value ends the file
// without any line end.
TEST(ReadString, ReadsLongLinesWhole) {
    const TTempDir dir;
    const std::string value1000(1000 - 2, 'v');
    const std::string valueHuge(300000, 'w');
    TCoolIni ini = OpenStore(dir.Write("base.kvl", "[A]\r\na=" + value1000 + "\r\nb=" + valueHuge));
    EXPECT_EQ(ini.ReadString("A", "a", Default), value1000);
    EXPECT_EQ(ini.ReadString("A", "b", Default), valueHuge);
}

TEST(ReadString, DefaultComesBackUntouched) {
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("base.kvl", "[A]\nx=1"));
    // The default comes back exactly as passed, neither trimmed nor unquoted, unlike a value read
    // from the file.
    EXPECT_EQ(ini.ReadString("A", "y", " \"raw\" "), " \"raw\" ");
}

// With IgnoreCase off both keys are kept, and a key matches only its exact bytes. The section
// [CONFIG] is still found as "config" and "Config" here.
TEST(ReadString, KeysMatchByteForByteWhenCaseIsNotIgnored) {
    const TTempDir dir;
    TCoolIni ini =
        OpenStore(dir.Write("base.kvl", "[CONFIG]\nName=a\nname=b"), {.IgnoreCase = false});
    EXPECT_EQ(ini.ReadString("config", "name", Default), "b");
    EXPECT_EQ(ini.ReadString("Config", "Name", Default), "a");
    EXPECT_EQ(ini.ReadString("Config", "NAME", Default), Default);
}

// Builds the CR LF copy by replacing each LF. The two stores must agree name by name and stored
// line by line, so the CRs leave no trace.
TEST(ReadString, CrLfFileReadsAsTheLfFile) {
    const std::string lf = "[Config]\nCount=2\n[1]\nname=\" a \"\n[1.1]\n1=x\n";
    std::string crlf;
    for (const char c : lf) {
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    }
    const TTempDir dir;
    TCoolIni fromLf = OpenStore(dir.Write("lf.kvl", lf));
    TCoolIni fromCrLf = OpenStore(dir.Write("crlf.kvl", crlf));
    ASSERT_EQ(fromCrLf.SectionCount(), fromLf.SectionCount());
    for (std::int32_t i = 0; i < fromLf.SectionCount(); ++i) {
        EXPECT_EQ(fromCrLf.SectionName(i), fromLf.SectionName(i));
        const TKeyListView a = fromLf.SectionKeys(i);
        const TKeyListView b = fromCrLf.SectionKeys(i);
        ASSERT_EQ(b.Count(), a.Count());
        for (std::int32_t k = 0; k < a.Count(); ++k) {
            EXPECT_EQ(b.Strings(k), a.Strings(k));
        }
    }
}

struct TIntegerCase {
    std::string Value; // the text after "v=", as written in the file
    std::int32_t Expected;
};

TEST(ReadInteger, ConvertsTheReadValueOrGivesTheDefault) {
    // Quotes come off before conversion, so "\" 5\"" gives 5 (leading blank accepted) while "\"5
    // \"" gives the default (trailing blank refused). Only one pair comes off, so "\"\"7\"\""
    // leaves quotes and fails.
    const TIntegerCase cases[] = {
        {"12", 12},  {"\"12\"", 12}, {"\" 5\"", 5}, {"\"5 \"", -5},
        {"", -5},    {"\"\"", -5},   {"$FF", 255},  {"-7", -7},
        {"abc", -5}, {"  42  ", 42}, {"12abc", -5}, {"\"\"7\"\"", -5},
    };
    const TTempDir dir;
    for (const TIntegerCase& c : cases) {
        SCOPED_TRACE("v=" + c.Value);
        TCoolIni ini = OpenStore(dir.Write("base.kvl", "[A]\nv=" + c.Value));
        EXPECT_EQ(ini.ReadInteger("A", "v", -5), c.Expected);
    }
    // The stored key is "Count " with its blank, so "Count" finds nothing. COUNT2 is found as
    // "count2" because case is ignored without options.
    TCoolIni ini = OpenStore(dir.Write("base.kvl", "[A]\nCount = 5\nCOUNT2=6"));
    EXPECT_EQ(ini.ReadInteger("A", "Count", 0), 0);
    EXPECT_EQ(ini.ReadInteger("A", "count2", 0), 6);
    EXPECT_EQ(ini.ReadInteger("B", "v", 3), 3);
}

// Reads in order, each with the value it must give ("-" for the default).
struct TCursorCase {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Reads; // section, expected x
};

// Each case opens a fresh store, so the cursor starts at the first section. A read looks for the
// section from the cursor onward, wrapping past the end, and moves the cursor to any section it
// finds, key or not. Trace of SearchWrapsRound: B moves the cursor to 1 and A to [a] at 2; B then
// wraps back to 1, C moves it to 3 with no x, and B wraps again.
TEST(SectionCursor, ReadsFindTheFirstSectionAtOrAfterTheCursor) {
    // Sections A (x=1), B (x=b), A (x=2), C.
    const std::string file = "[A]\nx=1\n[B]\nx=b\n[a]\nx=2\n[C]\ny=c\n";
    const TCursorCase cases[] = {
        {"FirstReadFindsTheFirst", {{"A", "1"}, {"A", "1"}}},
        {"AfterBTheSecond", {{"A", "1"}, {"B", "b"}, {"A", "2"}, {"A", "2"}, {"A", "2"}}},
        {"FoundSectionMovesTheCursorEvenWithoutTheKey", {{"C", "-"}, {"A", "1"}}},
        {"MissingSectionLeavesTheCursor", {{"B", "b"}, {"Z", "-"}, {"A", "2"}}},
        {"SearchWrapsRound", {{"B", "b"}, {"A", "2"}, {"B", "b"}, {"C", "-"}, {"B", "b"}}},
        {"CaseOfTheNameDoesNotMatter", {{"b", "b"}, {"a", "2"}}},
    };
    const TTempDir dir;
    const std::string path = dir.Write("base.kvl", file);
    for (const TCursorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCoolIni ini = OpenStore(path);
        for (const auto& [section, expected] : c.Reads) {
            EXPECT_EQ(ini.ReadString(section, "x", "-"), expected) << "section " << section;
        }
    }
}

// Reading B for a missing key still moves the cursor past the first [A], so the next A read finds
// x=2.
TEST(SectionCursor, IntegerReadsMoveTheCursorToo) {
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("base.kvl", "[A]\nx=1\n[B]\n[A]\nx=2"));
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
    EXPECT_EQ(ini.ReadInteger("B", "missing", 0), 0);
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 2);
}

// Before the reset the cursor sits on the second [A]. After it, every read must answer as a store
// newly opened on the same file does.
TEST(SectionCursor, ResetCursorReadsAsAFreshStore) {
    const TTempDir dir;
    const std::string path = dir.Write("base.kvl", "[A]\nx=1\n[B]\nx=b\n[A]\nx=2\n");
    TCoolIni ini = OpenStore(path);
    EXPECT_EQ(ini.ReadString("B", "x", "-"), "b");
    EXPECT_EQ(ini.ReadString("A", "x", "-"), "2");
    ini.ResetCursor();
    TCoolIni fresh = OpenStore(path);
    for (const char* section : {"A", "B", "A", "C", "A"}) {
        EXPECT_EQ(ini.ReadString(section, "x", "-"), fresh.ReadString(section, "x", "-"))
            << "section " << section;
    }
}

// FindKey gives the section index, that section's key list and the line's index in it, matched in
// any case. A section without the key gives its own list and index -1, and a missing section gives
// -1 and an empty list.
TEST(FindKey, GivesTheKeyListAndThePosition) {
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("base.kvl", "[A]\nx=1\ny=2\n[B]"));
    const TCoolIni::TFoundKey found = ini.FindKey("a", "Y");
    ASSERT_EQ(found.Section, 0);
    EXPECT_EQ(found.Index, 1);
    EXPECT_EQ(found.Keys.Strings(found.Index), "y=2");
    EXPECT_TRUE(found.Keys.FIgnoreCase);

    const TCoolIni::TFoundKey noKey = ini.FindKey("B", "x");
    EXPECT_EQ(noKey.Section, 1);
    EXPECT_EQ(noKey.Keys.Count(), ini.SectionKeys(1).Count());
    EXPECT_EQ(noKey.Index, -1);
    const TCoolIni::TFoundKey noSection = ini.FindKey("C", "x");
    EXPECT_EQ(noSection.Section, -1);
    EXPECT_EQ(noSection.Keys.Count(), 0);
    EXPECT_EQ(noSection.Index, -1);
}

// The value is still read after the file has been removed.
TEST(LoadFromFile, TheStoreKeepsNothingOfTheFileOpenOrLinked) {
    const TTempDir dir;
    const std::string path = dir.Write("base.kvl", "[A]\nx=1");
    TCoolIni ini = OpenStore(path);
    std::filesystem::remove(path);
    EXPECT_EQ(ini.ReadString("A", "x", Default), "1");
}

TEST(LoadFromFile, ReadWriteModeReadsTheSameAndWritesNothing) {
    const TTempDir dir;
    const std::string bytes = "[A]\r\nx=1\r\n";
    const std::string path = dir.Write("base.kvl", bytes);
    const auto modified = std::filesystem::last_write_time(path);
    {
        // The block ends the store's life before the file's bytes and modification time are
        // compared with their state before opening.
        TCoolIni ini = OpenStore(path, {.ReadOnly = false});
        EXPECT_EQ(ini.ReadString("A", "x", Default), "1");
    }
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(path), modified);
}

TEST(LoadFromFile, LoadFromFileReplacesTheContent) {
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("one.kvl", "[A]\nx=1\n[B]\nx=b"));
    EXPECT_EQ(ini.ReadString("B", "x", Default), "b");
    // The second file's load drops every section of the first, and Clear then leaves the store
    // empty.
    ini.LoadFromFile(dir.Write("two.kvl", "[A]\nx=2"), true, false, true);
    EXPECT_EQ(ini.SectionCount(), 1);
    EXPECT_EQ(ini.ReadString("A", "x", Default), "2");
    EXPECT_EQ(ini.ReadString("B", "x", Default), Default);
    ini.Clear();
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_EQ(ini.ReadString("A", "x", Default), Default);
}

TEST(LoadFromFile, AReadErrorEndsLoadingWithoutHanging) {
    // Reading this file fails at once (nothing is mapped at address 0).
    if (!FileExists("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc";
    }
    // A load that fails at its first read leaves no sections, and reads fall back to their
    // defaults.
    TCoolIni ini = OpenStore("/proc/self/mem");
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_EQ(ini.ReadInteger("A", "x", 7), 7);
}

// A store asked to show errors, with its reports recorded.
class ShowErrorsTest : public testing::Test {
protected:
    // A path that exists, is no directory, and that open() refuses even to
    // root: a bound Unix socket.
    std::string UnopenablePath() {
        const std::string path = (FDir.Path() / "sock").string();
        FSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The check is >= because sun_path must also hold the terminating NUL.
        if (FSocket < 0 || path.size() >= sizeof(address.sun_path)) {
            return {};
        }
        // address{} zeroed sun_path, so copying the path without its NUL still leaves it
        // terminated.
        path.copy(address.sun_path, path.size());
        if (::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            return {};
        }
        return path;
    }

    // FSocket stays -1 unless UnopenablePath made a socket, so only a real descriptor is closed.
    ~ShowErrorsTest() override {
        if (FSocket >= 0) {
            ::close(FSocket);
        }
    }

    TTempDir FDir;
    int FSocket = -1;
    TErrorRecorder FErrors;
};

// Opening the socket read-only and read-write must both fail. Each must leave an empty store and
// show exactly one report, equal to LoadFailure(), naming the path with a status other than
// Loaded. Without ShowErrors the same failure shows nothing.
TEST_F(ShowErrorsTest, AFileThatCannotBeOpenedIsReportedWhenAsked) {
    const std::string path = UnopenablePath();
    ASSERT_FALSE(path.empty()) << "cannot make a socket file";
    ASSERT_TRUE(FileExists(path));

    for (const bool readOnly : {true, false}) {
        // Cleared on each pass, so the count of one covers only this pass's report.
        FErrors.Clear();
        TCoolIni ini = OpenStore(path, {.ReadOnly = readOnly, .ShowErrors = true});
        EXPECT_EQ(ini.SectionCount(), 0);
        EXPECT_EQ(ini.ReadString("A", "x", Default), Default);
        ASSERT_EQ(FErrors.Shown().size(), 1u);
        EXPECT_EQ(FErrors.Shown()[0], ini.LoadFailure());
        EXPECT_NE(FErrors.Shown()[0].Status, TLoadStatus::Loaded);
        EXPECT_EQ(FErrors.Shown()[0].FileName, path);
    }

    FErrors.Clear();
    TCoolIni quiet = OpenStore(path);
    EXPECT_EQ(quiet.SectionCount(), 0);
    EXPECT_TRUE(FErrors.Shown().empty());
}

// Unlike the socket, a missing path and a directory load as empty stores and show no report, even
// with ShowErrors on.
TEST_F(ShowErrorsTest, AMissingFileOrADirectoryIsNeverReported) {
    TCoolIni missing = OpenStore((FDir.Path() / "missing.kvl").string(), {.ShowErrors = true});
    TCoolIni directory = OpenStore(FDir.Path().string(), {.ShowErrors = true});
    EXPECT_EQ(missing.SectionCount(), 0);
    EXPECT_EQ(directory.SectionCount(), 0);
    EXPECT_EQ(directory.ReadInteger("A", "x", 4), 4);
    EXPECT_TRUE(FErrors.Shown().empty());
}

// The store's sections and key lines, one per line, as the fixture's dump has them.
std::string Dump(const TCoolIni& ini) {
    // Writes each section as its bracketed name followed by its stored key lines, every line
    // ending in LF, to be compared byte for byte with the sample's dump file.
    std::string dump;
    for (std::int32_t i = 0; i < ini.SectionCount(); ++i) {
        dump += "[" + std::string(ini.SectionName(i)) + "]\n";
        const TKeyListView keys = ini.SectionKeys(i);
        for (std::int32_t k = 0; k < keys.Count(); ++k) {
            dump.append(keys.Strings(k));
            dump += '\n';
        }
    }
    return dump;
}

// The expected texts are Windows-1251 bytes. Key 3 of 1.1 reads as an empty value while key 1 of
// 2.1 gives the default, which tells an empty value from a missing key.
TEST(StoreDump, SampleBaseLoadsAsItsDump) {
    const std::string data = std::string(KVIRLAN_TEST_DATA) + "/ini/data/";
    TCoolIni ini = OpenStore(data + "sample.kvl");
    EXPECT_EQ(Dump(ini), ReadBytes(data + "sample.dump"));

    EXPECT_EQ(ini.ReadInteger("Config", "Count", 0), 2);
    EXPECT_EQ(ini.ReadString("1", "name", Default), "\xD1\xEB\xEE\xE2\xEE"); // Слово
    EXPECT_EQ(ini.ReadInteger("1.1", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("1.1", "1", Default), " \xEB\xFB\xF1\xFB\xE9 "); // " лысый "
    EXPECT_EQ(ini.ReadString("1.1", "3", Default), "");
    EXPECT_EQ(ini.ReadString("2", "name", Default), "\xC2\xF2\xEE\xF0\xEE\xE9"); // Второй
    EXPECT_EQ(ini.ReadString("2.1", "1", Default), Default);
}

} // namespace
