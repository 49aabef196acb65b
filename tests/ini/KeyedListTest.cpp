/*
 * These tests cover the keyed string list and the byte-wise case compare it relies on. IndexOfKey
 * treats each entry as "key=value", compares the untrimmed text before the first '=' with the
 * name, and returns the first hit or -1; FIgnoreCase decides whether case counts. IndexOf searches
 * whole entries, starting at the FLastIndex cursor and wrapping round, and ignores case whatever
 * the flag says. AnsiSameText folds case only within the single-byte code page's letter pairs. The
 * list keeps its own copies of the texts and one object pointer per entry.
 */
#include "uClasses.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Each view is added in turn, so an entry's index matches its place in the braced list; Add's
// returned indexes are not used.
void Fill(TCoolStringList& list, std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        list.Add(line);
    }
}

// With the default FIgnoreCase, "NAME" and "name" both stop at "Name=a" at index 0. With the flag
// off, each spelling matches only itself, and "NAME" finds nothing.
TEST(IndexOfKey, FirstLineWithTheKeyWinsAndCaseFollowsTheList) {
    TCoolStringList list;
    Fill(list, {"Name=a", "name=b"});
    EXPECT_EQ(IndexOfKey(list, "NAME"), 0);
    EXPECT_EQ(IndexOfKey(list, "name"), 0);

    list.FIgnoreCase = false;
    EXPECT_EQ(IndexOfKey(list, "name"), 1);
    EXPECT_EQ(IndexOfKey(list, "Name"), 0);
    EXPECT_EQ(IndexOfKey(list, "NAME"), -1);
}

// The key is the raw text up to the first '=': "Count = 5" needs the name "Count " with its space,
// and its value keeps the leading space. "a==b" splits at the first '=', so the value is "=b". An
// empty name matches only a line that starts with '='.
TEST(IndexOfKey, KeyIsTheExactTextBeforeTheFirstEquals) {
    struct TCase {
        std::string Line;
        std::string Name;
        std::int32_t Index;
        std::string Value;
    };
    const TCase cases[] = {
        {"Count = 5", "Count", -1, ""},
        {"Count = 5", "Count ", 0, " 5"},
        {"a==b", "a", 0, "=b"},
        {"a==b", "a=", -1, ""},
        {"=x", "", 0, "x"},
        {"=x", "x", -1, ""},
        {"Count=", "Count", 0, ""},
        {" k=v ", " k", 0, "v "},
        {"no equals", "no equals", -1, ""},
        {"k=v", "", -1, ""},
    };
    // Each case gets a fresh one-line list, so any hit is index 0.
    for (const TCase& c : cases) {
        SCOPED_TRACE("line \"" + c.Line + "\", name \"" + c.Name + "\"");
        TCoolStringList list;
        list.Add(c.Line);
        EXPECT_EQ(IndexOfKey(list, c.Name), c.Index);
        // ValueAt is only called for hits, never with -1.
        if (c.Index >= 0) {
            EXPECT_EQ(ValueAt(list, c.Index), c.Value);
        }
    }
}

// A line with no '=' has no key even when its whole text equals the name, so "Count" at 0 is
// passed over and "Count=3" at 1 is found.
TEST(IndexOfKey, SkipsLinesWithoutEqualsAndFindsNothingInAnEmptyList) {
    TCoolStringList list;
    EXPECT_EQ(IndexOfKey(list, "Count"), -1);
    Fill(list, {"Count", "Count=3"});
    EXPECT_EQ(IndexOfKey(list, "Count"), 1);
    EXPECT_EQ(ValueAt(list, 1), "3");
}

// Case folding applies to bytes above 0x7F as well. With FIgnoreCase off, the lower-case name
// misses.
TEST(IndexOfKey, MatchesCyrillicKeysWithoutRegardToCase) {
    TCoolStringList list;
    list.Add("\xC8\xCC\xDF=1");                     // ИМЯ=1 in Windows-1251
    EXPECT_EQ(IndexOfKey(list, "\xE8\xEC\xFF"), 0); // имя
    list.FIgnoreCase = false;
    EXPECT_EQ(IndexOfKey(list, "\xE8\xEC\xFF"), -1);
}

// Traced on "x","y","X" with cursor 1 and text "x": index 1 fails, index 2 matches without regard
// to case, so the result is 2, not 0. With cursor 2 and text "y", the search goes 2, wraps to 0,
// then reaches 1. A hit moves the cursor to the found index.
TEST(IndexOf, SearchStartsAtTheCursorAndWrapsRound) {
    struct TCase {
        std::int32_t LastIndex;
        std::string Text;
        std::int32_t Found;
        std::int32_t LastIndexAfter;
    };
    const TCase cases[] = {
        {2, "x", 2, 2}, {1, "x", 2, 2},  {0, "x", 0, 0},
        {0, "Y", 1, 1}, {2, "y", 1, 1},  {1, "z", -1, 1}, // a miss leaves the cursor
        {7, "x", 0, 0}, {-3, "x", 0, 0},                  // a cursor outside the list starts at 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("cursor " + std::to_string(c.LastIndex) + ", text " + c.Text);
        TCoolStringList list;
        Fill(list, {"x", "y", "X"});
        list.FLastIndex = c.LastIndex;
        EXPECT_EQ(list.IndexOf(c.Text), c.Found);
        EXPECT_EQ(list.FLastIndex, c.LastIndexAfter);
    }
}

// Unlike IndexOfKey, IndexOf ignores FIgnoreCase. An empty list returns -1 even for the empty
// text.
TEST(IndexOf, ComparesWithoutRegardToCaseWhateverTheFlagSays) {
    TCoolStringList list;
    list.FIgnoreCase = false;
    Fill(list, {"Config"});
    EXPECT_EQ(list.IndexOf("CONFIG"), 0);
    TCoolStringList empty;
    EXPECT_EQ(empty.IndexOf(""), -1);
}

// These defaults are what the other tests rely on when they don't set the fields.
TEST(TCoolStringList, StartsEmptyIgnoringCaseWithItsCursorAtZero) {
    const TCoolStringList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.FIgnoreCase);
    EXPECT_EQ(list.FLastIndex, 0);
}

// Add and AddObject return the new entry's index, and Add leaves the object null. Strings and
// Objects throw std::out_of_range both past the end and below zero.
TEST(TCoolStringList, KeepsEntriesInOrderWithTheirObjects) {
    int first = 1;
    int second = 2;
    TCoolStringList list;
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.AddObject("b", &first), 1);
    EXPECT_EQ(list.Add("a"), 2); // duplicates are kept
    EXPECT_EQ(list.AddObject("", &second), 3);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(0), "a");
    EXPECT_EQ(list.Strings(1), "b");
    EXPECT_EQ(list.Strings(3), "");
    EXPECT_EQ(list.Objects(0), nullptr);
    EXPECT_EQ(list.Objects(1), &first);
    EXPECT_EQ(list.Objects(2), nullptr);
    EXPECT_EQ(list.Objects(3), &second);
    EXPECT_THROW((void)list.Strings(4), std::out_of_range);
    EXPECT_THROW((void)list.Objects(-1), std::out_of_range);

    list.Clear(); // frees no object: they live on the stack here
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(first, 1);
    // After Clear, indexes restart at 0 and the new entry's object is null, so no pointer from
    // before carries over.
    EXPECT_EQ(list.Add("c"), 0);
    EXPECT_EQ(list.Objects(0), nullptr);
}

// Entry 0 keeps "k=v" after its source string changes and after 100 more Adds grow the list; entry
// 100 is the last of the 101.
TEST(TCoolStringList, AddCopiesTheText) {
    std::string text = "k=v";
    TCoolStringList list;
    list.Add(text);
    text = "changed";
    for (int i = 0; i < 100; ++i) { // growing the list moves no stored text
        list.Add(std::to_string(i));
    }
    EXPECT_EQ(list.Strings(0), "k=v");
    EXPECT_EQ(list.Strings(100), "99");
}

// Every upper/lower pair of Windows-1251, from the code page's chart.
std::set<std::pair<int, int>> CaseFoldPairs() {
    std::set<std::pair<int, int>> pairs;
    // Each ASCII capital pairs with the byte 0x20 above it, for example 0x41 with 0x61.
    for (int c = 'A'; c <= 'Z'; ++c) {
        pairs.emplace(c, c + 0x20);
    }
    for (int c = 0xC0; c <= 0xDF; ++c) { // А..Я, а..я
        pairs.emplace(c, c + 0x20);
    }
    // The remaining letters pair irregularly, so they are listed one by one.
    const std::pair<int, int> others[] = {
        {0x80, 0x90}, // Ђ ђ
        {0x81, 0x83}, // Ѓ ѓ
        {0x8A, 0x9A}, // Љ љ
        {0x8C, 0x9C}, // Њ њ
        {0x8D, 0x9D}, // Ќ ќ
        {0x8E, 0x9E}, // Ћ ћ
        {0x8F, 0x9F}, // Џ џ
        {0xA1, 0xA2}, // Ў ў
        {0xA3, 0xBC}, // Ј ј
        {0xA5, 0xB4}, // Ґ ґ
        {0xA8, 0xB8}, // Ё ё
        {0xAA, 0xBA}, // Є є
        {0xAF, 0xBF}, // Ї ї
        {0xB2, 0xB3}, // І і
        {0xBD, 0xBE}, // Ѕ ѕ
    };
    pairs.insert(std::begin(others), std::end(others));
    return pairs;
}

// Every ordered pair of one-byte strings is checked: they match only when the bytes are equal or
// form a listed pair in either order. The size check of 26 + 32 + 15 = 73 catches a duplicated
// table entry, because a set drops it.
TEST(AnsiSameText, MatchesExactlyTheCodePagesLetterPairs) {
    const std::set<std::pair<int, int>> pairs = CaseFoldPairs();
    ASSERT_EQ(pairs.size(), 26u + 32u + 15u);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const bool expected = a == b || pairs.contains({a, b}) || pairs.contains({b, a});
            const std::string left(1, static_cast<char>(a));
            const std::string right(1, static_cast<char>(b));
            if (AnsiSameText(left, right) != expected) {
                // A non-fatal failure lets one run report every wrong pair, in hex.
                ADD_FAILURE() << std::hex << "bytes 0x" << a << " and 0x" << b;
            }
        }
    }
}

// Length counts and nothing is trimmed, so "Count" and "Count " differ. Two empty texts match, and
// digits and punctuation compare only with themselves.
TEST(AnsiSameText, ComparesWholeTexts) {
    EXPECT_TRUE(AnsiSameText("", ""));
    EXPECT_TRUE(AnsiSameText("Config", "cONFIG"));
    EXPECT_TRUE(AnsiSameText("1.2", "1.2"));
    EXPECT_FALSE(AnsiSameText("Config", "Configs"));
    EXPECT_FALSE(AnsiSameText("Count", "Count "));
    EXPECT_FALSE(AnsiSameText("\xC5", "\xA8")); // Е and Ё are different letters
}

} // namespace
