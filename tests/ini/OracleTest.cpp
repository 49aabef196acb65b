// The store against a reader written from the file syntax's rules alone (StoreOracle),
// read for read, over generated bases in both encodings: CRs and 0x1A anywhere, blanks
// and quotes round values, names that differ in case, in letters that fold and in letters
// that must not, and sections enough, read long enough, for the store's indexes.

#include "StoreOracle.h"
#include "TestFiles.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Names and their look-alikes: other case, ASCII and Cyrillic, Ё beside Ѓ and Е, in UTF-8
// and in Windows-1251; the empty name; numbers.
const std::vector<std::string> kUtf8Names = {"Config", "CONFIG", "count", "Count", "1",  "1.1",
                                             "",       "при",    "ПРИ",   "При",   "ёж", "Ёж",
                                             "Ѓж",     "еж",     "Я",     "я",     "ѐ",  "x y"};
const std::vector<std::string> kCp1251Names = {
    "Config",       "count",    "Count",    "1",        "1.1",      "",         "\xEF\xF0\xE8",
    "\xCF\xD0\xC8", "\xB8\xE6", "\xA8\xE6", "\x81\xE6", "\x83\xE6", "\xE5\xE6", "x y"};

std::string Pick(std::mt19937& random, const std::vector<std::string>& from) {
    return from[random() % from.size()];
}

// A base over the names of one encoding, with the noise of the text rules about it.
std::string GeneratedBase(std::mt19937& random, const std::vector<std::string>& names,
                          int sections) {
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    const auto blank = [&] { return chance(15) ? std::string(1 + random() % 2, ' ') : ""; };
    const auto lineEnd = [&] {
        return chance(20) ? std::string("\r\n") : chance(3) ? std::string("\r") : "\n";
    };
    std::string base;
    if (chance(10)) {
        base += Pick(random, names) + "=above" + lineEnd();
    }
    for (int s = 0; s < sections; ++s) {
        base += blank() + "[" + blank() + Pick(random, names) + blank() + "]" + blank() + lineEnd();
        // Now and then a section long enough for an index of its keys.
        for (int k = chance(4) ? 20 + static_cast<int>(random() % 20)
                               : static_cast<int>(random() % 6);
             k > 0; --k) {
            std::string value = chance(50) ? std::to_string(static_cast<int>(random() % 200) - 50)
                                           : Pick(random, names);
            if (chance(10)) {
                value = random() % 2 ? "$1F" : "0x7FFFFFFF";
            }
            if (chance(25)) {
                value = "\"" + blank() + value + blank() + (chance(80) ? "\"" : "");
            }
            base += blank() + Pick(random, names) + (chance(5) ? " " : "") + "=" + blank() + value +
                    blank() + lineEnd();
        }
        if (chance(5)) {
            base += "no equals" + lineEnd();
        }
        if (sections <= 12 && chance(2)) {
            base += "\x1A"; // ends a small base anywhere
        }
    }
    if (chance(30)) {
        base += "\x1A[after]" + lineEnd() + "x=1" + lineEnd();
    }
    return base;
}

void ReadBoth(const std::string& bytes, const std::vector<std::string>& names, std::mt19937& random,
              int reads) {
    const TTempDir dir;
    const std::string file = dir.Write("base.kvl", bytes);
    for (const bool ignoreCase : {true, false}) {
        TCoolIni store = OpenStore(file, {.IgnoreCase = ignoreCase});
        TStoreOracle oracle(bytes, ignoreCase);
        ASSERT_EQ(static_cast<std::size_t>(store.SectionCount()), oracle.SectionCount());
        ASSERT_EQ(store.TextIsUtf8(), oracle.Utf8());
        for (int i = 0; i < reads; ++i) {
            const std::string section = Pick(random, names);
            const std::string key = Pick(random, names);
            if (random() % 2 == 0) {
                ASSERT_EQ(store.ReadString(section, key, "-"), oracle.ReadString(section, key, "-"))
                    << "read " << i << " of [" << section << "] " << key;
            } else {
                ASSERT_EQ(store.ReadInteger(section, key, -7), oracle.ReadInteger(section, key, -7))
                    << "read " << i << " of [" << section << "] " << key;
            }
        }
        if (reads >= 10000) {
            EXPECT_TRUE(store.SectionsIndexed());
            EXPECT_GT(store.KeyListsIndexed(), 0);
        }
    }
}

TEST(StoreOracle, TheStoreReadsAsTheRulesSayOverGeneratedBases) {
    std::mt19937 random(1251);
    for (int round = 0; round < 200; ++round) {
        const std::vector<std::string>& names = round % 2 == 0 ? kUtf8Names : kCp1251Names;
        ReadBoth(GeneratedBase(random, names, 1 + static_cast<int>(random() % 12)), names, random,
                 60);
    }
}

TEST(StoreOracle, TheStoreReadsAsTheRulesSayOnceItsIndexesServe) {
    std::mt19937 random(866);
    for (int round = 0; round < 6; ++round) {
        const std::vector<std::string>& names = round % 2 == 0 ? kUtf8Names : kCp1251Names;
        ReadBoth(GeneratedBase(random, names, 400), names, random, 20000);
    }
}

} // namespace
