/*
 * Checks how TTextStream splits bytes into lines: LF ends a line, CR is dropped wherever it
 * stands, 0x1A ends the data, and NUL and high bytes stay. TMemorySource feeds the stream from
 * memory in pieces of a chosen size and can fail at a chosen byte. ReadAll counts every ReadLine
 * result up to Eof, the one that meets the end included. FileExists and TFileSource are checked on
 * real files.
 */
#include "TestFiles.h"
#include "Ufileutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Bytes from memory, handed out in pieces of at most Piece bytes; fails with a
// read error once FailAfter bytes have been read, when FailAfter is set.
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::string bytes, std::size_t piece = 1 << 20,
                           std::size_t failAfter = std::string::npos)
        : FBytes(std::move(bytes)), FPiece(piece), FFailAfter(failAfter) {}

    // Hands out min(size, piece, bytes left before the limit), returns 0 when the bytes run out
    // and -1 from the failure point on; with a piece of 3 and failAfter 4, calls return 3, 1, then
    // -1.
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
        // Counted before the failure check, so failing calls count too and a test can see whether
        // the stream asked again.
        ++FReads;
        if (FPos >= FFailAfter) {
            return -1;
        }
        const std::size_t limit = std::min(FBytes.size(), FFailAfter);
        const std::size_t count = std::min({size, FPiece, limit - FPos});
        std::memcpy(buffer, FBytes.data() + FPos, count);
        FPos += count;
        return static_cast<std::ptrdiff_t>(count);
    }

    int Reads() const { return FReads; }

private:
    std::string FBytes;
    std::size_t FPiece;
    std::size_t FFailAfter;
    std::size_t FPos = 0;
    int FReads = 0;
};

// Every ReadLine result up to and including the one that meets the end.
std::vector<std::string> ReadAll(TTextStream& stream, bool trim = false) {
    std::vector<std::string> lines;
    while (!stream.Eof()) {
        lines.push_back(ReadLine(stream, trim));
        // The cap turns a stream whose Eof never turns true into a failed test instead of an
        // endless loop.
        if (lines.size() > 10000) {
            ADD_FAILURE() << "the stream does not end";
            break;
        }
    }
    return lines;
}

struct TStreamCase {
    std::string Name;
    std::string Bytes;
    std::vector<std::string> Lines;
};

void PrintTo(const TStreamCase& c, std::ostream* out) {
    *out << c.Name;
}

class TextStreamRulesTest : public testing::TestWithParam<TStreamCase> {};

TEST_P(TextStreamRulesTest, SplitsLinesByTheTextRules) {
    const TStreamCase& c = GetParam();
    // Whole, and in pieces of 1 and 3 bytes with no size known beforehand,
    // so that the buffer has to grow.
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        TMemorySource source(c.Bytes, piece);
        // The exact length goes in as a hint only when the piece exceeds the input; otherwise the
        // hint is 0.
        TTextStream stream(source, piece > c.Bytes.size() ? c.Bytes.size() : 0);
        EXPECT_EQ(ReadAll(stream), c.Lines);
        EXPECT_FALSE(stream.Failed());
    }
}

// A final LF adds one empty result; everything after 0x1A is ignored, even an LF right behind it;
// a lone CR ends no line, so CrAloneEndsNoLine reads as the one line abc.
INSTANTIATE_TEST_SUITE_P(
    IniLines, TextStreamRulesTest,
    testing::Values(TStreamCase{"Empty", "", {""}},
                    TStreamCase{"LastLineWithoutLf", "a\nb", {"a", "b"}},
                    TStreamCase{"LastLineWithLf", "a\nb\n", {"a", "b", ""}},
                    TStreamCase{"EmptyLines", "\n\n", {"", "", ""}},
                    TStreamCase{"CrLf", "a\r\nb\r\n", {"a", "b", ""}},
                    TStreamCase{"CrAloneEndsNoLine", "a\rb\rc", {"abc"}},
                    TStreamCase{"CrAnywhere", "\ra\r=\r1\r\r\n\rb", {"a=1", "b"}},
                    TStreamCase{"CrAtTheVeryEnd", "a\r\nb\r", {"a", "b"}},
                    TStreamCase{"SubEndsTheData", "a\nb\x1A\nc\nd", {"a", "b"}},
                    TStreamCase{"SubAtTheStart",
                                "\x1A"
                                "a\n",
                                {""}},
                    TStreamCase{"SubAfterLf",
                                "a\n\x1A"
                                "b",
                                {"a", ""}},
                    TStreamCase{"NulIsAnOrdinaryByte", "a\0b\n\0"s, {"a\0b"s, "\0"s}},
                    TStreamCase{"HighBytesKept", "\xC0\xFF\xA0\n", {"\xC0\xFF\xA0", ""}}),
    [](const testing::TestParamInfo<TStreamCase>& info) { return info.param.Name; });

// Lines far longer than the 4096-byte pieces; the CR in the middle line is dropped, so its two
// 70000-byte halves join.
TEST(TTextStream, ReadsLinesOfAnyLength) {
    const std::string longLine(200000, 'x');
    const std::string longCrLine = std::string(70000, 'y') + "\r" + std::string(70000, 'z');
    TMemorySource source(longLine + "\r\n" + longCrLine + "\n" + longLine, 4096);
    TTextStream stream(source);
    const std::vector<std::string> lines = ReadAll(stream);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], std::string(70000, 'y') + std::string(70000, 'z'));
    EXPECT_EQ(lines[2], longLine);
}

// Trimming removes the blanks, tab and 0x01 round a b and leaves the line of NUL and space empty;
// the last result is the empty one at the end.
TEST(TTextStream, ReadLineTrimsOnRequest) {
    TMemorySource source(" \t a b \x01\r\n\x00 \n"s);
    TTextStream stream(source);
    EXPECT_EQ(ReadAll(stream, true), (std::vector<std::string>{"a b", "", ""}));
}

// No hint, too little (2 of 11 bytes) or too much (1000) all read the same three lines; the input
// has no final LF, so no empty result follows.
TEST(TTextStream, SizeHintThatIsWrongStillReadsEverything) {
    for (const std::size_t hint : {std::size_t{0}, std::size_t{2}, std::size_t{1000}}) {
        TMemorySource source("a=1\nb=2\nc=3", 5);
        TTextStream stream(source, hint);
        EXPECT_EQ(ReadAll(stream), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
    }
}

TEST(TTextStream, ReadErrorEndsTheDataKeepingTheWholeLines) {
    struct TCase {
        std::size_t FailAfter;
        std::vector<std::string> Lines;
    };
    const std::string bytes = "a=1\nb=2\r\npartial line";
    // On 21 bytes: failing at 0 or at 2 yields only the empty final result, the partial a= being
    // dropped; at 4 the whole line a=1 survives; at 18 the first two lines survive and the nine
    // bytes of partial line read so far are dropped.
    const TCase cases[] = {
        {0, {""}},
        {2, {""}},
        {4, {"a=1", ""}},
        {bytes.size() - 3, {"a=1", "b=2", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("error after " + std::to_string(c.FailAfter) + " bytes");
        TMemorySource source(bytes, 3, c.FailAfter);
        TTextStream stream(source);
        EXPECT_EQ(ReadAll(stream), c.Lines);
        EXPECT_TRUE(stream.Failed());
        EXPECT_TRUE(stream.Eof());
        // Nothing more is asked of the source once it has failed.
        const int reads = source.Reads();
        EXPECT_EQ(ReadLine(stream, true), "");
        EXPECT_EQ(source.Reads(), reads);
    }
}

// NextLine returns views into the stream's buffer; TakeText moves that buffer out as a TTextArena
// and leaves the stream at Eof, and the first view still starts at the arena's own data.
TEST(TTextStream, TakeTextKeepsTheLinesValid) {
    TMemorySource source("a=1\nb=2\n");
    TTextStream stream(source);
    const std::string_view first = stream.NextLine();
    const std::string_view second = stream.NextLine();
    const TTextArena text = stream.TakeText();
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(first, "a=1");
    EXPECT_EQ(second, "b=2");
    EXPECT_EQ(first.data(), text.Data());
}

// FileExists follows symbolic links: a link to a file counts, while a dangling link, a folder, a
// missing path and the empty string do not.
TEST(FileExists, TrueForAnExistingEntryThatIsNoDirectory) {
    const TTempDir dir;
    const std::string file = dir.Write("base.kvl", "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.Path().string()));
    EXPECT_FALSE(FileExists((dir.Path() / "missing.kvl").string()));
    EXPECT_FALSE(FileExists(""));

    const auto link = dir.Path() / "link.kvl";
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(FileExists(link.string()));
    const auto dangling = dir.Path() / "dangling.kvl";
    std::filesystem::create_symlink(dir.Path() / "nothing", dangling);
    EXPECT_FALSE(FileExists(dangling.string()));
}

TEST(TFileSource, ReadsAFileAndKnowsItsSize) {
    const TTempDir dir;
    const std::string path = dir.Write("base.kvl", "[A]\r\nx=1\r\n");
    for (const bool readOnly : {true, false}) {
        TFileSource source(path, readOnly);
        ASSERT_TRUE(source.IsOpen());
        // 10 is the byte count of the written text, each CR LF counted as two, whether opened
        // read-only or not.
        EXPECT_EQ(source.SizeHint(), 10u);
        TTextStream stream(source, source.SizeHint());
        EXPECT_EQ(ReadAll(stream), (std::vector<std::string>{"[A]", "x=1", ""}));
    }
    EXPECT_FALSE(TFileSource((dir.Path() / "missing").string(), true).IsOpen());
}

} // namespace
