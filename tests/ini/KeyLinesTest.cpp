// The table of where key lines start: a position gives its line's offset, a walk from any
// line gives the lines after it, and an offset the lines before it, for lines spaced across
// the table's words, blocks and samples; and a store's key lists read through it, over sections
// with dropped lines, CRs, no lines at all, and the first and last line of the text.

#include "TestFiles.h"
#include "Ukeylines.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Line starts from a list of steps: each step (gap, times) puts `times` lines, each `gap`
// bytes past the one before; the first line at the first gap.
struct TSpacingCase {
    const char* Name;
    std::vector<std::pair<std::size_t, std::size_t>> Steps;
    // Bytes of text after the last line's first byte.
    std::size_t Tail;
};

std::vector<std::size_t> Starts(const TSpacingCase& spacing) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    bool first = true;
    for (const auto& [gap, times] : spacing.Steps) {
        for (std::size_t i = 0; i < times; ++i) {
            at = first ? gap : at + gap;
            first = false;
            starts.push_back(at);
        }
    }
    return starts;
}

class KeyLinesTest : public testing::TestWithParam<TSpacingCase> {};

TEST_P(KeyLinesTest, EveryPositionGivesItsLineAndEveryWalkTheLinesAfter) {
    const std::vector<std::size_t> starts = Starts(GetParam());
    const std::size_t textSize = (starts.empty() ? 0 : starts.back() + 1) + GetParam().Tail;
    std::vector<std::uint64_t> room(TKeyLines::RoomFor(textSize) / sizeof(std::uint64_t) + 1,
                                    ~std::uint64_t{0}); // an earlier load's leftovers
    TKeyLineWriter writer(room.data(), textSize);
    for (const std::size_t start : starts) {
        writer.Add(start);
    }
    const TKeyLines lines = writer.Finish();
    ASSERT_EQ(lines.Count(), starts.size());
    EXPECT_LE(lines.Bytes(), TKeyLines::RoomFor(textSize));
    for (std::uint32_t key = 0; key < lines.Count(); ++key) {
        ASSERT_EQ(lines.Offset(key), starts[key]) << "line " << key;
        // A walk from here: the next few lines, or as many as are left.
        TKeyLineCursor cursor = lines.CursorAt(key);
        for (std::uint32_t next = key; next < lines.Count() && next < key + 3; ++next) {
            ASSERT_EQ(cursor.Next(), starts[next]) << "walk from line " << key;
        }
        // From just past the line before, however far back that lies.
        const std::size_t after = key == 0 ? 0 : starts[key - 1] + 1;
        ASSERT_EQ(lines.CursorNear(after, key).Next(), starts[key]) << "walk near line " << key;
    }
    // Counted in rising order: each line's start, and the byte after it.
    TKeyLineCounter counter(lines);
    for (std::uint32_t key = 0; key < lines.Count(); ++key) {
        ASSERT_EQ(counter.Before(starts[key]), key) << "lines before line " << key;
        if (starts[key] + 1 < textSize) {
            ASSERT_EQ(counter.Before(starts[key] + 1), key + 1) << "lines past line " << key;
        }
    }
    if (lines.Count() > 0) {
        TKeyLineCursor whole = lines.CursorAt(0);
        for (std::uint32_t key = 0; key < lines.Count(); ++key) {
            ASSERT_EQ(whole.Next(), starts[key]) << "whole walk, line " << key;
        }
    }
}

// A word holds 64 bytes' bits, a block 512, a sample 64 lines.
INSTANTIATE_TEST_SUITE_P(
    Spacings, KeyLinesTest,
    testing::Values(
        TSpacingCase{"None", {}, 100}, TSpacingCase{"NoneInNoText", {}, 0},
        TSpacingCase{"OneAtTheStart", {{0, 1}}, 0},
        TSpacingCase{"OneAtTheLastByteOfABlock", {{511, 1}}, 0},
        TSpacingCase{"OneAtTheFirstByteOfABlock", {{512, 1}}, 3},
        TSpacingCase{"DenseAcrossSamplesAndBlocks", {{0, 1}, {2, 3000}}, 1},
        TSpacingCase{"OneAWordLessOne", {{0, 1}, {63, 700}}, 0},
        TSpacingCase{"OneAWord", {{0, 1}, {64, 700}}, 0},
        TSpacingCase{"OneAWordAndOne", {{0, 1}, {65, 700}}, 0},
        TSpacingCase{"OneABlockLessOne", {{0, 1}, {511, 200}}, 0},
        TSpacingCase{"OneABlock", {{0, 1}, {512, 200}}, 0},
        TSpacingCase{"OneABlockAndOne", {{0, 1}, {513, 200}}, 7},
        TSpacingCase{"SampleSizedRunsAcrossLongGaps",
                     {{5, 64}, {100000, 1}, {3, 63}, {70000, 1}, {2, 65}, {4096, 1}, {2, 64}},
                     2},
        TSpacingCase{"ARunThenAGapOfManyEmptyBlocks", {{1, 200}, {3000000, 1}, {2, 10}}, 50},
        TSpacingCase{"LongLines", {{30, 500}, {200, 300}, {1000, 100}}, 29}),
    [](const testing::TestParamInfo<TSpacingCase>& info) { return info.param.Name; });

// What a store's key lists must give: in each section, its key lines trimmed, in order.
void ExpectKeyLists(const TCoolIni& ini, const std::vector<std::vector<std::string>>& expected) {
    ASSERT_EQ(ini.SectionCount(), static_cast<std::int32_t>(expected.size()));
    const std::string_view text = ini.Text();
    for (std::int32_t s = 0; s < ini.SectionCount(); ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        const TKeyListView keys = ini.SectionKeys(s);
        const std::vector<std::string>& lines = expected[static_cast<std::size_t>(s)];
        ASSERT_EQ(keys.Count(), static_cast<std::int32_t>(lines.size()));
        TKeyLineCursor walk = keys.Offsets();
        for (std::int32_t k = 0; k < keys.Count(); ++k) {
            const std::uint32_t offset = keys.Offset(k);
            EXPECT_EQ(keys.Strings(k), lines[static_cast<std::size_t>(k)]) << "line " << k;
            EXPECT_EQ(keys.Strings(k).data(), text.data() + offset) << "line " << k;
            EXPECT_EQ(walk.Next(), offset) << "line " << k;
        }
        EXPECT_THROW((void)keys.Offset(-1), std::out_of_range);
        EXPECT_THROW((void)keys.Offset(keys.Count()), std::out_of_range);
    }
}

TEST(KeyLists, EachSectionGivesItsOwnLinesByPositionAndInAWalk) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::vector<std::string>> Keys;
    };
    const std::string longKey(700, 'k');
    const TCase cases[] = {
        {"a key line above every section is dropped; the last byte starts one",
         "=\n[A]\nb=2\n[B]\n=",
         {{"b=2"}, {"="}}},
        {"empty sections around and between",
         "[E1]\n[A]\nx=1\n[E2]\n[E3]\n[B]\ny=2\n[E4]",
         {{}, {"x=1"}, {}, {}, {"y=2"}, {}}},
        {"dropped lines and blanks between key lines",
         "[A]\ncomment\n\n  \nx=1\n; note\n\t y = 2 \t\n[broken\nz=3\n",
         {{"x=1", "y = 2", "z=3"}}},
        {"CR LF ends, lone CRs and a trailing CR run",
         "[A]\r\nx=1\r\n\ry=\r2\r\n\r\r z=3\r\r\r\n[B]\r\n\r\n",
         {{"x=1", "y=2", "z=3"}, {}}},
        {"lines long enough to leave blocks without a line start",
         "[A]\n" + longKey + "=1\n" + longKey + "=2\n[B]\n" + std::string(5000, ' ') + "w=3",
         {{longKey + "=1", longKey + "=2"}, {"w=3"}}},
        {"no section at all", "x=1\ny=2\n", {}},
        {"a 0x1A ends the text before a key line", "[A]\nx=1\n\x1Ay=2\n", {{"x=1"}}},
    };
    const TTempDir dir;
    int file = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCoolIni ini = OpenStore(dir.Write("base" + std::to_string(++file) + ".kvl", c.Text));
        ExpectKeyLists(ini, c.Keys);
    }
}

TEST(KeyLists, ManySectionsOfManyLinesReadBack) {
    // Sections of 0..199 lines of lengths 2 to 80: their bounds fall at every place in a
    // word, a block and a sample.
    std::string text;
    std::vector<std::vector<std::string>> keys;
    for (int s = 0; s < 60; ++s) {
        text += "[" + std::to_string(s) + "]\n";
        keys.emplace_back();
        for (int k = 0; k < (s * 37) % 200; ++k) {
            const std::string line = std::to_string(k) + "=" + std::string((s + k) % 78, 'v');
            text += line + (k % 5 == 0 ? "\nskipped\n" : "\n");
            keys.back().push_back(line);
        }
    }
    const TTempDir dir;
    const TCoolIni ini = OpenStore(dir.Write("base.kvl", text));
    ExpectKeyLists(ini, keys);
}

} // namespace
