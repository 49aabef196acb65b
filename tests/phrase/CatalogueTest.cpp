/*
 * Tests that ReadCatalogue turns a base file's [Config] Count and its numbered kind sections into
 * a kind count and a list of names. Each case writes a base into a fresh temporary directory,
 * reads it back, and compares both fields. Names come in kind order from kind 1, and kinds without
 * a name get kNoName. Section and key names match in any letter case, but a section name must be
 * the plain decimal number.
 */
#include "uPhrases.h"

#include "PhraseTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: a label for failure messages, the base text, the expected count as read, and the
// expected names where index 0 is kind 1.
struct TCatalogueCase {
    const char* Name;
    std::string Base;
    std::int32_t KindCount;
    std::vector<std::string> Names;
};

// Held as a std::string so it can sit in the expected name vectors beside the other strings.
const std::string kNone = kNoName;

} // namespace

TEST(Catalogue, NoNameIsWindows1251) {
    EXPECT_EQ(std::string(kNoName), "\xC1\xE5\xE7 \xED\xE0\xE7\xE2\xE0\xED\xE8\xFF");
}

TEST(Catalogue, EntriesFollowTheKindNumbers) {
    const std::vector<TCatalogueCase> cases = {
        {"gap filled with the default name",
         "[Config]\nCount=3\n[1]\nname=" + kPrivet + "\n[3]\nname=" + kMir + "\n",
         3,
         {kPrivet, kNone, kMir}},
        {"names and keys in any case",
         "[config]\ncOUNT=2\n[1]\nNAME=a\n[2]\nName=b\n",
         2,
         {"a", "b"}},
        {"kind section without a name", "[Config]\nCount=1\n[1]\nCount=4\n", 1, {kNone}},
        {"empty name is kept empty", "[Config]\nCount=1\n[1]\nname=\n", 1, {""}},
        {"quoted name keeps its blanks", "[Config]\nCount=1\n[1]\nname=\" a b \"\n", 1, {" a b "}},
        {"count written in hex", "[Config]\nCount=$2\n[2]\nname=two\n", 2, {kNone, "two"}},
        {"kinds beyond the count are ignored",
         "[Config]\nCount=1\n[1]\nname=a\n[2]\nname=b\n",
         1,
         {"a"}},
        {"non-canonical section names never match",
         "[Config]\nCount=2\n[01]\nname=zero-one\n[+2]\nname=plus\n[ 2 ]\nname=two\n",
         2,
         {kNone, "two"}},
        // The store's section cursor: after kind 1 is found, the search for kind 2
        // starts there and finds the later of the two [2] sections.
        {"duplicate sections follow the cursor",
         "[Config]\nCount=2\n[2]\nname=early\n[1]\nname=one\n[2]\nname=late\n",
         2,
         {"one", "late"}},
        {"count missing", "[Config]\n[1]\nname=a\n", 0, {}},
        {"count empty", "[Config]\nCount=\n[1]\nname=a\n", 0, {}},
        {"count not a number", "[Config]\nCount=3x\n[1]\nname=a\n", 0, {}},
        {"count zero", "[Config]\nCount=0\n[1]\nname=a\n", 0, {}},
        {"count negative", "[Config]\nCount=-2\n[1]\nname=a\n", -2, {}},
        {"empty file", "", 0, {}},
    };
    // Each case gets its own directory, so no base left by an earlier case can be read.
    for (const TCatalogueCase& c : cases) {
        TTempDir dir;
        const std::string base = dir.File("base.kvl");
        WriteBytes(base, c.Base);
        const TCatalogue catalogue = ReadCatalogue(base);
        // The count is kept as read even when no names follow: -2 gives KindCount -2 and an empty
        // list.
        EXPECT_EQ(catalogue.KindCount, c.KindCount) << c.Name;
        EXPECT_EQ(catalogue.Names, c.Names) << c.Name;
    }
}

// A base that was never written reads like an empty file.
TEST(Catalogue, MissingBaseGivesAnEmptyCatalogue) {
    TTempDir dir;
    const TCatalogue catalogue = ReadCatalogue(dir.File("base.kvl"));
    EXPECT_EQ(catalogue.KindCount, 0);
    EXPECT_TRUE(catalogue.Names.empty());
}

// A typo'd count once meant billions of entries; the catalogue stops at its limit.
TEST(Catalogue, HugeCountIsCappedAtTheLimit) {
    TTempDir dir;
    const std::string base = dir.File("base.kvl");
    WriteBytes(base, "[Config]\nCount=2147483647\n[1]\nname=first\n[100000]\nname=last\n"
                     "[100001]\nname=beyond\n");
    const TCatalogue catalogue = ReadCatalogue(base);
    // The count keeps the value written; only the name list is capped.
    EXPECT_EQ(catalogue.KindCount, 2147483647);
    // Section [100000] supplies the last entry and [100001] is left out, so these asserts expect a
    // limit of 100000 kinds.
    ASSERT_EQ(catalogue.Names.size(), static_cast<std::size_t>(kMaxCatalogue));
    EXPECT_EQ(catalogue.Names.front(), "first");
    EXPECT_EQ(catalogue.Names[1], kNone);
    EXPECT_EQ(catalogue.Names.back(), "last");
}
