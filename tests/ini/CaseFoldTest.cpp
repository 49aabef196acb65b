// Names matched without regard to case by the base's encoding: Windows-1251 bases by the
// code page's letter pairs (KeyedListTest has that table), UTF-8 bases by А-Я, Ё and A-Z
// alone; and the store choosing between them from its whole text, alike in its linear
// search and its index.

#include "TestFiles.h"
#include "Ucasefold.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A character of the basic plane as UTF-8.
std::string Utf8(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// The case pairs of a UTF-8 base: A-Z, А-Я (U+0410-042F) and Ё (U+0401).
bool CasePair(char32_t a, char32_t b) {
    const auto upperOf = [](char32_t lower, char32_t upper) {
        return (upper >= 'A' && upper <= 'Z' && lower == upper + 0x20) ||
               (upper >= 0x0410 && upper <= 0x042F && lower == upper + 0x20) ||
               (upper == 0x0401 && lower == 0x0451);
    };
    return upperOf(a, b) || upperOf(b, a);
}

TEST(Utf8Folding, LettersMatchTheirOtherCaseAndNothingElse) {
    // Every Cyrillic letter of U+0400-045F and every ASCII character against each other.
    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        codes.push_back(c);
    }
    for (char32_t c = 0x0400; c <= 0x045F; ++c) {
        codes.push_back(c);
    }
    for (const char32_t a : codes) {
        for (const char32_t b : codes) {
            const bool expected = a == b || CasePair(a, b);
            if (SameText(Utf8(a), Utf8(b), TCaseFolding::Utf8) != expected) {
                ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(a) << " and U+"
                              << static_cast<unsigned>(b);
            }
        }
    }
}

TEST(Utf8Folding, TheEdgesOfTheAlphabetAgainstTheirNeighbours) {
    struct TCase {
        std::string A;
        std::string B;
        bool Same;
    };
    const TCase cases[] = {
        {"Ё", "ё", true},     {"Ё", "Ѓ", false}, // D0 81 and D0 83: one byte apart
        {"ё", "ѓ", false},    {"Ё", "Ѐ", false},          {"Ё", "Ђ", false},
        {"ё", "ѐ", false},    {"Ё", "Е", false},          {"ё", "е", false},
        {"А", "а", true},     {"А", "Б", false},          {"А", "Џ", false},
        {"а", "Я", false},    {"а", "б", false},          {"Я", "я", true},
        {"Я", "Ю", false},    {"я", "ю", false},          {"я", "ѐ", false},
        {"П", "п", true},     {"Р", "р", true},           {"П", "р", false},
        {"При", "при", true}, {"ПРИ", "при", true},       {"Ёж", "ёЖ", true},
        {"Ёж", "Ѓж", false},  {"Config", "cONFIG", true}, {"Count", "Count ", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SameText(c.A, c.B, TCaseFolding::Utf8), c.Same) << c.A << " / " << c.B;
        EXPECT_EQ(FoldText(c.A, TCaseFolding::Utf8) == FoldText(c.B, TCaseFolding::Utf8), c.Same)
            << c.A << " / " << c.B;
    }
}

TEST(Utf8Folding, FoldedFormsAgreeWithMatchingOnAnyBytes) {
    // Bytes around the folding letters, in any order, valid UTF-8 or not.
    const std::string alphabet = "\xD0\xD1\x80\x81\x83\x8F\x90\x9F\xA0\xAF\xB0\xBF\x91"
                                 "AaZz[{@`";
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string a;
        std::string b;
        for (std::size_t i = random() % 6; i > 0; --i) {
            a += alphabet[random() % alphabet.size()];
            b += random() % 3 == 0 ? alphabet[random() % alphabet.size()] : a.back();
        }
        for (const TCaseFolding folding : {TCaseFolding::Utf8, TCaseFolding::Cp1251}) {
            ASSERT_EQ(SameText(a, b, folding), FoldText(a, folding) == FoldText(b, folding));
            ASSERT_EQ(TTextFolding().Same(a, b), SameText(a, b, TCaseFolding::Cp1251));
        }
    }
}

// A base of many sections named in Cyrillic, with its section names and keys asked for in
// the other case: once while the store scans, again after it has built its indexes.
class StoreFoldingTest : public testing::Test {
protected:
    // Reads every lookup, pass after pass, until the store has gone over to its indexes
    // and twice more; the values read, in order.
    static std::vector<std::string>
    ReadAll(TCoolIni& ini, const std::vector<std::pair<std::string, std::string>>& lookups) {
        std::vector<std::string> values;
        int after = 2; // passes once both indexes are there
        for (int pass = 0; pass < 1000 && after > 0; ++pass) {
            for (const auto& [section, key] : lookups) {
                values.push_back(ini.ReadString(section, key, "-"));
            }
            after -= ini.SectionsIndexed() && ini.KeyListsIndexed() > 0 ? 1 : 0;
        }
        EXPECT_EQ(after, 0) << "the store never went over to its indexes";
        return values;
    }

    TTempDir FDir;
};

TEST_F(StoreFoldingTest, AUtf8BaseMatchesItsLettersByUtf8) {
    std::string base;
    for (int i = 0; i < 40; ++i) {
        base += "[Прием " + std::to_string(i) + "]\n";
        for (int k = 0; k < 20; ++k) {
            base += "Ключ" + std::to_string(k) + "=" + std::to_string(i * 100 + k) + "\n";
        }
    }
    base += "[Ёлка]\nёж=1\n";
    TCoolIni ini = OpenStore(FDir.Write("utf8.kvl", base));
    EXPECT_TRUE(ini.TextIsUtf8());
    const std::vector<std::pair<std::string, std::string>> lookups = {
        {"прием 3", "КЛЮЧ7"}, {"ПРИЕМ 39", "ключ19"}, {"ёлка", "ЁЖ"}, {"ЁЛКА", "ёж"},
        {"Ѓлка", "ёж"},       {"Прием 3", "Ключ7"},   {"ёлка", "Ѓж"},
    };
    const std::vector<std::string> once = {"307", "3919", "1", "1", "-", "307", "-"};
    const std::vector<std::string> values = ReadAll(ini, lookups);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], once[i % once.size()]) << "read " << i;
    }
}

TEST_F(StoreFoldingTest, AWindows1251BaseMatchesByItsCodePage) {
    // "Прием" and "Ёлка"/"ёж" in Windows-1251; Ѓ (0x81) is the other case of ѓ (0x83) here.
    std::string base;
    for (int i = 0; i < 40; ++i) {
        base += "[\xCF\xF0\xE8\xE5\xEC " + std::to_string(i) + "]\n";
        for (int k = 0; k < 20; ++k) {
            base += "k" + std::to_string(k) + "=" + std::to_string(i * 100 + k) + "\n";
        }
    }
    base += "[\xA8\xEB\xEA\xE0]\n\xB8\xE6=1\n\x81=2\n";
    TCoolIni ini = OpenStore(FDir.Write("cp1251.kvl", base));
    EXPECT_FALSE(ini.TextIsUtf8());
    const std::vector<std::pair<std::string, std::string>> lookups = {
        {"\xEF\xD0\xC8\xC5\xCC 3", "K7"}, // пРИЕМ 3
        {"\xB8\xCB\xCA\xC0", "\xA8\xC6"}, // ёЛКА, ЁЖ
        {"\xB8\xEB\xEA\xE0", "\x83"},     // ёлка, ѓ
        {"\x81\xEB\xEA\xE0", "\xB8\xE6"}, // Ѓлка: no such section
    };
    const std::vector<std::string> once = {"307", "1", "2", "-"};
    const std::vector<std::string> values = ReadAll(ini, lookups);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], once[i % once.size()]) << "read " << i;
    }
}

TEST_F(StoreFoldingTest, ABaseIsUtf8WhenItsWholeTextIs) {
    struct TCase {
        std::string Text;
        bool Utf8;
    };
    const TCase cases[] = {
        {"", true},
        {"[A]\nx=1\n", true},
        {"[При]\nx=1\n", true},
        {"[\xCF\xF0\xE8]\nx=1\n", false},
        {"[При]\nx=\xE5\n", false},        // one Windows-1251 letter anywhere
        {"[При]\nx=1\n\x1A\xE5", true},    // past the end of the text
        {"[При]\r\n\xD0\r\x9F=1\n", true}, // the CR dropped, Р is whole
        {"[При]\n\xD0\n\x9F=1\n", false},  // a LF is no part of a letter
    };
    for (const TCase& c : cases) {
        const TCoolIni ini = OpenStore(FDir.Write("base.kvl", c.Text));
        EXPECT_EQ(ini.TextIsUtf8(), c.Utf8) << c.Text;
    }
}

} // namespace
