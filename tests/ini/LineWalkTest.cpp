// Every line of a loaded store as a base checker sees it (number, text, class)
// and the line numbers of the sections and key lines the store keeps; and the
// loader's block scanner against a plain restatement of the text rules, over
// random texts full of CRs, LFs and 0x1A bytes at every place in a block.

#include "TestFiles.h"
#include "Uinisyntax.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct TWalkedLine {
    std::int32_t Number;
    std::string Text;
    TLineKind Kind;
    std::string Name;
    std::int32_t Section;
    std::int32_t Key;

    bool operator==(const TWalkedLine&) const = default;
};

void PrintTo(const TWalkedLine& l, std::ostream* out) {
    *out << l.Number << " \"" << l.Text << "\" kind " << static_cast<int>(l.Kind) << " name \""
         << l.Name << "\" section " << l.Section << " key " << l.Key;
}

TWalkedLine Walked(const TCoolIni::TLine& line) {
    return {line.Number,     std::string(line.Text),
            line.Class.Kind, std::string(line.Class.Name),
            line.Section,    line.Key};
}

// The walker's lines, checked to be the lines ForEachLine visits, also when a take
// claims the key lines of sections.
std::vector<TWalkedLine> Walk(const TCoolIni& ini) {
    std::vector<TWalkedLine> lines;
    TCoolIni::TLineWalker walker = ini.WalkLines();
    for (TCoolIni::TLine line; walker.Next(line);) {
        lines.push_back(Walked(line));
    }
    std::vector<TWalkedLine> visited;
    ini.ForEachLine([&](const TCoolIni::TLine& line) { visited.push_back(Walked(line)); });
    EXPECT_EQ(visited, lines) << "ForEachLine and the walker differ";
    // Taking every key line of a section that is offered: the other lines still
    // come as the walker gives them, numbered and placed past the lines taken.
    std::vector<TWalkedLine> split;
    ini.ForEachLine(
        [&](std::int32_t number, std::string_view text) {
            const auto at = static_cast<std::size_t>(number - 1);
            if (at >= lines.size() || lines[at].Text != text) {
                ADD_FAILURE() << "line " << number << " offered as \"" << text << "\"";
                return false;
            }
            if (lines[at].Kind != TLineKind::Key || lines[at].Key < 0) {
                return false;
            }
            split.push_back(lines[at]);
            return true;
        },
        [&](const TCoolIni::TLine& line) { split.push_back(Walked(line)); });
    EXPECT_EQ(split, lines) << "ForEachLine with lines taken and the walker differ";
    return lines;
}

constexpr TLineKind kBlank = TLineKind::Blank;
constexpr TLineKind kSection = TLineKind::Section;
constexpr TLineKind kKey = TLineKind::Key;
constexpr TLineKind kDropped = TLineKind::Dropped;

TEST(WalkLines, EveryLineWithItsNumberTextAndClass) {
    const std::string text = "x=above\r\n"      // 1: a key line before any header
                             "\t \r\n"          // 2
                             "[ A ]\r\n"        // 3
                             "k = 1\r\n"        // 4
                             "no equals\n"      // 5
                             "a\rb=2\r\n"       // 6: a lone CR, dropped
                             "  [B]  \n"        // 7
                             "[lone\r]\r\n"     // 8: a header once its CR is gone
                             "c=3\x1A\nd=4\n"s; // 9: the text ends at 0x1A
    const TTempDir dir;
    const TCoolIni ini = OpenStore(dir.Write("base.kvl", text));
    const std::vector<TWalkedLine> expected = {
        {1, "x=above", kKey, "x", -1, -1},     {2, "\t ", kBlank, "", -1, -1},
        {3, "[ A ]", kSection, "A", 0, -1},    {4, "k = 1", kKey, "k ", 0, 0},
        {5, "no equals", kDropped, "", 0, -1}, {6, "ab=2", kKey, "ab", 0, 1},
        {7, "  [B]  ", kSection, "B", 1, -1},  {8, "[lone]", kSection, "lone", 2, -1},
        {9, "c=3", kKey, "c", 2, 0},
    };
    EXPECT_EQ(Walk(ini), expected);

    ASSERT_EQ(ini.SectionCount(), 3);
    EXPECT_EQ(ini.SectionLineNumber(0), 3);
    EXPECT_EQ(ini.SectionLineNumber(1), 7);
    EXPECT_EQ(ini.SectionLineNumber(2), 8);
    EXPECT_EQ(ini.KeyLineNumber(0, 0), 4);
    EXPECT_EQ(ini.KeyLineNumber(0, 1), 6);
    EXPECT_EQ(ini.KeyLineNumber(2, 0), 9);
    EXPECT_THROW((void)ini.KeyLineNumber(1, 0), std::out_of_range);
    EXPECT_THROW((void)ini.SectionLineNumber(3), std::out_of_range);
}

TEST(WalkLines, TheLastLineCountsWithOrWithoutItsLf) {
    struct TCase {
        std::string Text;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"", {}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"[A]\nx=1", {"[A]", "x=1"}},
        {"[A]\nx=1\n", {"[A]", "x=1"}},
        {"[A]\r\nx=1\r", {"[A]", "x=1"}},
        {"[A]\n\x1A", {"[A]"}},
        {"[A]\n\r", {"[A]"}},
        {"\r\r", {}},
        {"\x1A[A]\n", {}},
    };
    const TTempDir dir;
    for (const TCase& c : cases) {
        const TCoolIni ini = OpenStore(dir.Write("base.kvl", c.Text));
        std::vector<std::string> lines;
        std::int32_t number = 0;
        for (const TWalkedLine& line : Walk(ini)) {
            EXPECT_EQ(line.Number, ++number);
            lines.push_back(line.Text);
        }
        EXPECT_EQ(lines, c.Lines) << "text \"" << c.Text << "\"";
    }
}

TEST(WalkLines, KeptLinesAreExactlyTheStoresWithTheirNumbers) {
    std::string text;
    for (int s = 0; s < 40; ++s) {
        text += (s % 3 == 0 ? "[s" : "  [ s") + std::to_string(s) + (s % 3 == 0 ? "]\n" : " ]\r\n");
        for (int k = 0; k < s % 7; ++k) {
            text += (k % 2 == 0 ? "" : "\t") + std::to_string(k) + "=v\r" + std::to_string(s) +
                    (k % 4 == 3 ? "\n\n" : "\r\n");
        }
        text += "comment\n";
    }
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("base.kvl", text));
    std::int32_t keysSeen = 0;
    TCoolIni::TLineWalker walker = ini.WalkLines();
    for (TCoolIni::TLine line; walker.Next(line);) {
        if (!line.Kept()) {
            continue;
        }
        if (line.Class.Kind == TLineKind::Section) {
            EXPECT_EQ(ini.SectionName(line.Section), line.Class.Name);
            EXPECT_EQ(ini.SectionLineNumber(line.Section), line.Number);
        } else {
            EXPECT_EQ(ini.SectionKeys(line.Section).Strings(line.Key), line.Class.Trimmed);
            EXPECT_EQ(ini.KeyLineNumber(line.Section, line.Key), line.Number);
            ++keysSeen;
        }
    }
    std::int32_t keys = 0;
    for (std::int32_t s = 0; s < ini.SectionCount(); ++s) {
        keys += ini.SectionKeys(s).Count();
    }
    EXPECT_EQ(keysSeen, keys);
    EXPECT_EQ(ini.ReadString("s13", "1", "-"), "v13"); // the lone CR is gone
}

// The text rules, restated plainly: CRs dropped, the text ended at 0x1A, lines
// split at LF (no line after a final LF), trimmed, and classified.
struct TPlainLine {
    std::string Text;
    TLineKind Kind;
    std::string Name;
};

std::string PlainTrim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::vector<TPlainLine> PlainLines(const std::string& bytes) {
    std::string text;
    for (const char c : bytes.substr(0, bytes.find('\x1A'))) {
        if (c != '\r') {
            text += c;
        }
    }
    std::vector<TPlainLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::string line = text.substr(start, lf == std::string::npos ? lf : lf - start);
        start = lf == std::string::npos ? text.size() : lf + 1;
        const std::string trimmed = PlainTrim(line);
        TPlainLine plain{line, kDropped, ""};
        if (trimmed.empty()) {
            plain.Kind = kBlank;
        } else if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            plain.Kind = kSection;
            plain.Name = PlainTrim(trimmed.substr(1, trimmed.size() - 2));
        } else if (trimmed.find('=') != std::string::npos) {
            plain.Kind = kKey;
            plain.Name = trimmed.substr(0, trimmed.find('='));
        }
        lines.push_back(plain);
    }
    return lines;
}

// The bytes in C escapes, for a failure message.
std::string Escaped(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        }
    }
    return out;
}

class BlockScannerTest : public testing::TestWithParam<bool> {
protected:
    void TearDown() override { AllowWideTextScan(true); }
};

// Loads bytes from a file and checks every line, section and key line
// against the plain rules. Each text gets a file of its own: rewriting one
// file over and over makes the file system flush it each time.
void ExpectPlainRules(const TTempDir& dir, const std::string& bytes) {
    static int files = 0;
    const std::string path = dir.Write("base" + std::to_string(++files) + ".kvl", bytes);
    const TCoolIni ini = OpenStore(path);
    std::filesystem::remove(path);
    const std::vector<TPlainLine> plain = PlainLines(bytes);
    const std::vector<TWalkedLine> walked = Walk(ini);
    ASSERT_EQ(walked.size(), plain.size()) << Escaped(bytes.substr(0, 400));
    std::vector<std::string> sections;
    std::vector<std::vector<std::string>> keyLines;
    // Made only when an assertion fails: escaping every line would be slow.
    const auto where = [&](std::size_t i) {
        return "line " + std::to_string(i + 1) + " of " + Escaped(bytes.substr(0, 400));
    };
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(walked[i].Number, static_cast<std::int32_t>(i + 1)) << where(i);
        ASSERT_EQ(walked[i].Text, plain[i].Text) << where(i);
        ASSERT_EQ(walked[i].Kind, plain[i].Kind) << where(i);
        ASSERT_EQ(walked[i].Name, plain[i].Name) << where(i);
        if (plain[i].Kind == kSection) {
            sections.push_back(plain[i].Name);
            keyLines.emplace_back();
        } else if (plain[i].Kind == kKey && !sections.empty()) {
            keyLines.back().push_back(PlainTrim(plain[i].Text));
        }
    }
    ASSERT_EQ(ini.SectionCount(), static_cast<std::int32_t>(sections.size()));
    for (std::int32_t s = 0; s < ini.SectionCount(); ++s) {
        ASSERT_EQ(ini.SectionName(s), sections[static_cast<std::size_t>(s)]);
        const TKeyListView keys = ini.SectionKeys(s);
        const std::vector<std::string>& expected = keyLines[static_cast<std::size_t>(s)];
        ASSERT_EQ(keys.Count(), static_cast<std::int32_t>(expected.size()));
        for (std::int32_t k = 0; k < keys.Count(); ++k) {
            ASSERT_EQ(keys.Strings(k), expected[static_cast<std::size_t>(k)]);
        }
    }
}

TEST_P(BlockScannerTest, AgreesWithThePlainTextRules) {
    AllowWideTextScan(GetParam());
    std::mt19937 random(7);
    const std::string alphabet = "ak=[] \t\r\r\r\n\n\n\x1A"s + '\0';
    const TTempDir dir;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Lengths around block sizes, and lines long enough to span blocks.
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) {
            const bool rareOnly = round % 3 == 0; // mostly text, few special bytes
            const std::size_t pick = std::uniform_int_distribution<std::size_t>(
                0, rareOnly && i % 40 != 0 ? 5 : alphabet.size() - 1)(random);
            bytes += alphabet[pick];
        }
        if (round % 5 == 0) {
            bytes.erase(std::remove(bytes.begin(), bytes.end(), '\x1A'), bytes.end());
        }
        ASSERT_NO_FATAL_FAILURE(ExpectPlainRules(dir, bytes));
    }
}

TEST_P(BlockScannerTest, AgreesAcrossTheChunksOfALongFile) {
    // The loader reads and scans a long file piece by piece: lone CRs and a
    // 0x1A anywhere, lines astride the pieces, must not notice.
    AllowWideTextScan(GetParam());
    std::mt19937 random(11);
    const TTempDir dir;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string bytes;
        while (bytes.size() < 600 * 1024) {
            const int shape = std::uniform_int_distribution<int>(0, 9)(random);
            const std::string number = std::to_string(bytes.size());
            bytes += shape == 0   ? "[" + number + "]\r\n"
                     : shape == 1 ? "k" + number + "=v\r" + number + "\r\n" // a lone CR
                     : shape == 2
                         ? std::string(std::uniform_int_distribution<std::size_t>(1, 3000)(random),
                                       'x') +
                               "=long\n"
                     : shape == 3 ? "text without equals\r\r\n"
                                  : number + "=value " + number + "\r\n";
        }
        if (round % 2 == 1) {
            bytes.insert(bytes.size() / 2 + round * 1000, "\x1A");
        }
        ASSERT_NO_FATAL_FAILURE(ExpectPlainRules(dir, bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(IniScans, BlockScannerTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WideWhereAvailable" : "Portable";
                         });

TEST(WalkLines, ClassifyLineNeedsNoPadding) {
    // Lines cut from a longer text: ClassifyLine must look at no byte past
    // the end (the sanitizer build checks), and the padded form must agree.
    const std::string text = "k" + std::string(40, 'x') + "=v";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string line = text.substr(0, length);
        const TLineClass plain = ClassifyLine(line);
        const std::string withRoom = line + std::string(16, '=');
        const TLineClass fast = ClassifyPaddedLine(std::string_view(withRoom.data(), length));
        EXPECT_EQ(plain.Kind, fast.Kind) << length;
        EXPECT_EQ(plain.Name, fast.Name) << length;
        EXPECT_EQ(plain.Trimmed, line);
    }
}

} // namespace
