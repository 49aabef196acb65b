// What check finds in a base: a table of small bases, each clean but for one mistake,
// with every finding it must give (line, severity, code) and no other.

#include "uBaseCheck.h"

#include "TestFiles.h"
#include "uPhrases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Findings as "LINE severity code", in the order check gives them.
std::vector<std::string> Findings(const std::string& text) {
    const TTempDir dir;
    TCoolIni base = OpenBase(dir.Write("base.kvl", text));
    std::vector<std::string> found;
    for (const TDiagnostic& d : CheckBase(base)) {
        found.push_back(std::to_string(d.Line) +
                        (d.Severity == TSeverity::Error ? " error " : " warning ") + d.Code);
    }
    return found;
}

struct TCheckCase {
    const char* Name;
    std::string Base;
    std::vector<std::string> Expected;
};

// One kind of one slot of two alternatives; lines 1-9.
const std::string kHead = "[Config]\nCount=1\n[1]\nname=One\nCount=1\n[1.1]\n";
const std::string kClean = kHead + "Count=2\n1=a\n2=b\n";

} // namespace

TEST(CheckBase, FindsEachMistakeAtItsLine) {
    const std::vector<TCheckCase> cases = {
        {"a clean base", kClean, {}},
        {"CR LF line ends and quoted blanks are fine",
         "[Config]\r\nCount=1\r\n[1]\r\nname=\" One \"\r\nCount=1\r\n[1.1]\r\nCount=1\r\n1=\" "
         "a\"\r\n",
         {}},
        // Errors: what the window shows or makes broken.
        {"a byte-order mark spoils the first header",
         "\xEF\xBB\xBF" + kClean,
         {"1 error byte-order-mark", "1 error no-kind-count", "2 warning key-above-header",
          "3 warning unreached-section", "6 warning unreached-section"}},
        {"no [Config] at all", "", {"1 error no-kind-count"}},
        {"[Config] without Count", "[Config]\n", {"1 error no-kind-count"}},
        {"a kind count that is no number", "[Config]\nCount=x\n", {"2 error bad-number"}},
        {"a kind count with no value", "[Config]\nCount=\n", {"2 error bad-number"}},
        {"a kind count below 1", "[Config]\nCount=0\n", {"2 error no-kinds"}},
        {"a kind without its section",
         "[Config]\nCount=2\n[1]\nname=One\nCount=1\n[1.1]\nCount=1\n1=a\n",
         {"2 error kind-missing"}},
        {"a kind without its name",
         "[Config]\nCount=1\n[1]\nCount=1\n[1.1]\nCount=1\n1=a\n",
         {"3 error kind-unnamed"}},
        {"a kind without a slot count", "[Config]\nCount=1\n[1]\nname=One\n", {"3 error no-slots"}},
        {"a kind of no slots", "[Config]\nCount=1\n[1]\nname=One\nCount=0\n", {"5 error no-slots"}},
        {"a slot count that is no number",
         "[Config]\nCount=1\n[1]\nname=One\nCount=1.5\n",
         {"5 error bad-number"}},
        {"a slot without its section",
         "[Config]\nCount=1\n[1]\nname=One\nCount=2\n[1.2]\nCount=1\n1=a\n",
         {"5 error slot-missing"}},
        {"a slot without a count", kHead + "1=a\n", {"6 error no-alternatives"}},
        {"a slot counting 0", kHead + "Count=0\n1=a\n", {"7 error no-alternatives"}},
        {"an alternative count that is no number",
         kHead + "Count=2x\n1=a\n2=b\n",
         {"7 error bad-number", "9 warning never-drawn"}},
        {"an alternative missing", kHead + "Count=3\n1=a\n3=c\n", {"7 error alternative-missing"}},
        // Warnings: the base reads, but not as meant.
        {"a hexadecimal count", kHead + "Count=0x2\n1=a\n2=b\n", {"7 warning odd-number"}},
        {"a count with a dollar", kHead + "Count=$2\n1=a\n2=b\n", {"7 warning odd-number"}},
        {"a count with a plus", kHead + "Count=+2\n1=a\n2=b\n", {"7 warning odd-number"}},
        {"a count with a leading zero", kHead + "Count=02\n1=a\n2=b\n", {"7 warning odd-number"}},
        {"a negative slot count", kHead + "Count=-2\n1=a\n2=b\n", {"7 warning negative-count"}},
        {"alternatives above the count", kClean + "3=c\n4=d\n", {"10 warning never-drawn"}},
        {"a section no kind reaches", kClean + "[2]\nname=Two\n", {"10 warning unreached-section"}},
        {"a slot beyond the kind's count",
         kClean + "[1.2]\nCount=1\n1=c\n",
         {"10 warning unreached-section"}},
        {"a section twice", kClean + "[1.1]\nCount=1\n1=z\n", {"10 warning duplicate-section"}},
        {"a key twice",
         kHead + "Count=2\n1=a\n2=b\n1=c\nCOUNT=3\n",
         {"10 warning duplicate-key", "11 warning duplicate-key"}},
        {"a blank before the equals sign",
         kHead + "Count =2\n1=a\n",
         {"6 error no-alternatives", "7 warning blank-before-equals"}},
        {"a line neither header nor key",
         kHead + "Count=2\n1=a\nnote\n2=b\n",
         {"9 warning stray-line"}},
        {"a key above the first header", "x=1\n" + kClean, {"1 warning key-above-header"}},
        {"blanks that trimming takes",
         kHead + "Count=2\n1= a\n2=b\t\n",
         {"8 warning unquoted-blank", "9 warning unquoted-blank"}},
        {"a name with a blank that trimming takes",
         "[Config]\nCount=1\n[1]\nname=One \nCount=1\n[1.1]\nCount=1\n1=a\n",
         {"4 warning unquoted-blank"}},
        {"a UTF-8 alternative among Windows-1251 texts",
         kHead + "Count=2\n1=\xEA\xEE\xF2\n2=кот\n",
         {"9 warning mixed-encoding"}},
        {"a lone quote after a blank, among Windows-1251 texts: an empty text, no finding",
         kHead + "Count=2\n1= \"\n2=\xEA\xEE\xF2\n",
         {}},
        {"a UTF-8 base with one line that is not",
         kHead + "Count=2\n1=кот\n2=пёс\n\xEA\xEE\xF2\n",
         {"10 warning stray-line", "10 warning mixed-encoding"}},
        {"a key no read asks for", kClean + "nmae=x\n", {"10 warning unused-key"}},
        {"more kinds than the window lists",
         "[Config]\nCount=100001\n[1]\nname=One\nCount=1\n[1.1]\nCount=1\n1=a\n",
         {"2 warning too-many-kinds", "2 error kind-missing"}},
    };
    for (const TCheckCase& c : cases) {
        EXPECT_EQ(Findings(c.Base), c.Expected) << c.Name;
    }
}

// The reads go where the window's go: a duplicate section is found through the cursor,
// so the section each kind's reads reach is the one checked.
TEST(CheckBase, FollowsTheCursorToTheSectionsTheWindowReads) {
    const std::string base = "[Config]\nCount=1\n"
                             "[1.1]\nCount=5\n1=early\n" // lines 3-5: passed over by the cursor
                             "[1]\nname=One\nCount=1\n"
                             "[1.1]\nCount=1\n1=late\n"; // lines 9-11: the one a press reads
    EXPECT_EQ(Findings(base), (std::vector<std::string>{"3 warning duplicate-section"}));
    // Both reached: the press's read, from a fresh cursor, finds the first [2], which has
    // no slot count (so [2.1] goes unread); the catalogue's, after [1], the second.
    const std::string both = "[Config]\nCount=2\n[2]\nname=Early\n[1]\nname=One\nCount=1\n"
                             "[1.1]\nCount=1\n1=a\n[2]\nname=Late\nCount=1\n[2.1]\nCount=1\n1=b\n";
    EXPECT_EQ(Findings(both),
              (std::vector<std::string>{"3 error no-slots", "11 warning duplicate-section",
                                        "14 warning unreached-section"}));
}

TEST(CheckBase, NamesTheMistakeAndItsTexts) {
    const TTempDir dir;
    TCoolIni base = OpenBase(dir.Write("base.kvl", kHead + "Count=4\n1=a\n2=\xEA\xEE\xF2 \n"));
    const std::vector<TDiagnostic> found = CheckBase(base);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Message, "slot [1.1] has no alternatives 3-4 of 4: a draw of them adds "
                                "nothing");
    EXPECT_EQ(found[1].Message, "alternative 2 of [1.1] \"кот \" loses the blank at its end to "
                                "trimming; put it in double quotes to keep it");
}

TEST(BaseIsUtf8, DecidesForTheWholeBase) {
    const TTempDir dir;
    TCoolIni utf8 = OpenBase(dir.Write("utf8.kvl", "[1]\nname=кот\n"));
    TCoolIni cp1251 = OpenBase(dir.Write("cp1251.kvl", "[1]\nname=кот\nx=\xEA\xEE\xF2\n"));
    EXPECT_TRUE(BaseIsUtf8(utf8));
    EXPECT_FALSE(BaseIsUtf8(cp1251));
}
