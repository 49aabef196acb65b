// The checker's shortcuts for the common line against the plain walk that sends every
// line through the general rules: the same findings, line for line and word for word,
// over the fuzzing corpora and over generated bases full of what the shortcuts pass by
// (short and long keys, blanks and quotes, both encodings, sparse and negative counts).
// And the findings streamed with (next to) none held back, so that the walk starts again
// from the output's line, against those of one walk: the same, in line order.

#include "uBaseCheck.h"

#include "TestFiles.h"
#include "uPhrases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Describe(const std::vector<TDiagnostic>& found) {
    std::string text;
    for (const TDiagnostic& d : found) {
        text += std::to_string(d.Line) +
                (d.Severity == TSeverity::Error ? " error " : " warning ") + d.Code + ": " +
                d.Message + "\n";
    }
    return text;
}

// The findings of both walks over the base in `file`, and of the fast one holding next
// to none back, each over a store of its own.
void ExpectSameFindings(const std::string& file) {
    TCoolIni fastBase = OpenBase(file);
    TCoolIni plainBase = OpenBase(file);
    if (fastBase.LoadStatus() != TLoadStatus::Loaded) {
        return;
    }
    const std::vector<TDiagnostic> found = CheckBase(fastBase, TCheckWalk::Fast);
    EXPECT_TRUE(
        std::is_sorted(found.begin(), found.end(),
                       [](const TDiagnostic& a, const TDiagnostic& b) { return a.Line < b.Line; }))
        << file;
    const std::string fast = Describe(found);
    const std::string plain = Describe(CheckBase(plainBase, TCheckWalk::Plain));
    EXPECT_EQ(fast, plain) << file;
    // Held back: none, so the second walk starts at the first line with a finding; or a
    // few, so that it starts somewhere inside.
    for (const std::size_t held : {std::size_t{0}, std::size_t{2}}) {
        TCoolIni twiceBase = OpenBase(file);
        std::vector<TDiagnostic> twice;
        CheckBase(
            twiceBase, [&](const TDiagnostic& d) { twice.push_back(d); }, TCheckWalk::Fast, held);
        EXPECT_EQ(fast, Describe(twice)) << file << ", holding " << held;
    }
}

TEST(CheckWalk, TheShortcutsFindWhatThePlainWalkFindsOverTheFuzzingCorpora) {
    const std::filesystem::path fuzz = std::filesystem::path(KVIRLAN_TEST_DATA) / ".." / "fuzz";
    std::size_t files = 0;
    for (const char* folder : {"corpus/phrase", "corpus/store", "regressions/phrase"}) {
        for (const auto& entry : std::filesystem::directory_iterator(fuzz / folder)) {
            if (entry.is_regular_file()) {
                ExpectSameFindings(entry.path().string());
                ++files;
            }
        }
    }
    EXPECT_GT(files, 100u) << "the corpora are not where they should be";
}

// A base of a few kinds whose slots hold what the shortcuts take and what they must leave.
std::string GeneratedBase(std::mt19937& random) {
    const auto pick = [&](std::initializer_list<const char*> choices) {
        return std::string(*(choices.begin() + random() % choices.size()));
    };
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    const std::string lineEnd = chance(30) ? "\r\n" : "\n";
    const bool cp1251 = chance(40);
    const auto text = [&] {
        const bool other = chance(cp1251 ? 80 : 10); // a text in the other encoding now and then
        const bool inCp1251 = cp1251 != (chance(10) && other);
        std::string value = inCp1251 ? pick({"\xEA\xEE\xF2", "\xB8\xE6", "a\xE5", "x", ""})
                                     : pick({"кот", "ёж", "aе", "x", "", "длинный текст"});
        if (chance(20)) {
            value = pick({" ", "\t", "  "}) + value;
        }
        if (chance(20)) {
            value += pick({" ", "\t"});
        }
        if (chance(30)) {
            value = "\"" + value + (chance(80) ? "\"" : "");
        }
        if (chance(10)) {
            value += std::string(random() % 30, 'w');
        }
        return value;
    };
    const int kinds = 1 + static_cast<int>(random() % 3);
    std::string base = (chance(5) ? "\xEF\xBB\xBF" : "") + std::string("[Config]") + lineEnd +
                       "Count=" + std::to_string(kinds + (chance(10) ? 1 : 0)) + lineEnd;
    for (int kind = 1; kind <= kinds; ++kind) {
        const int slots = 1 + static_cast<int>(random() % 3);
        base += "[" + std::to_string(kind) + "]" + lineEnd;
        if (chance(90)) {
            base += "name=" + text() + lineEnd;
        }
        base += "Count=" + std::to_string(slots) + lineEnd;
        for (int slot = 1; slot <= slots; ++slot) {
            if (chance(5)) {
                continue;
            }
            base += "[" + std::to_string(kind) + "." + std::to_string(slot) + "]" + lineEnd;
            const int alternatives = static_cast<int>(random() % 1200);
            const std::string count =
                chance(10) ? pick({"0", "-3", "2147483647", "-2147483648", "x", "$A", "007"})
                           : std::to_string(chance(10) ? -alternatives : alternatives);
            base += "Count=" + count + lineEnd;
            const int lines = chance(20) ? alternatives + 5 : alternatives;
            for (int i = 0; i < lines; ++i) {
                // Mostly the numbers in order, now and then one missing, repeated or odd.
                std::string key = std::to_string(i + 1);
                if (chance(3)) {
                    key = pick({"01", "-2147483648", "1 ", " 2", "1.5", "name", "999999",
                                "2147483648", "12345678901", "Count", "[x]"});
                } else if (chance(3)) {
                    continue;
                } else if (chance(2)) {
                    key = std::to_string(random() % (lines + 2) + 1);
                }
                base += (chance(5) ? " " : "") + key + (chance(3) ? " =" : "=") + text() + lineEnd;
            }
            if (chance(5)) {
                base += pick({"stray line", "=x", "[broken", "\x1A", "[1.1]"}) + lineEnd;
            }
        }
    }
    return base;
}

TEST(CheckWalk, TheShortcutsFindWhatThePlainWalkFindsOverGeneratedBases) {
    std::mt19937 random(2024);
    const TTempDir dir;
    for (int round = 0; round < 300; ++round) {
        ExpectSameFindings(
            dir.Write("base" + std::to_string(round % 4) + ".kvl", GeneratedBase(random)));
    }
}

} // namespace
