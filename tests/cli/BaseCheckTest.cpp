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
    // Each call writes to its own temporary directory, so the cases share no file.
    const TTempDir dir;
    TCoolIni base = OpenBase(dir.Write("base.kvl", text));
    std::vector<std::string> found;
    // Any severity other than Error is printed as "warning".
    for (const TDiagnostic& d : CheckBase(base)) {
        found.push_back(std::to_string(d.Line) +
                        (d.Severity == TSeverity::Error ? " error " : " warning ") + d.Code);
    }
    return found;
}

// Expected lists every finding in the order check gives it; an empty list means a clean base.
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
        {"comment lines", kHead + "Count=2\n1=a\n; note\n# note\n2=b\n", {}},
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
    // EXPECT rather than ASSERT, so every failing case is reported under its own name.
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

namespace {

// A level-2 base of one kind; its Phrase= comes at line 6.
const std::string kSecond = "[Config]\nCount=1\nLevel=2\n[1]\nname=One\n";

// Lists [@l1] ... [@lN], each referring to the next, the last to none: N deep.
std::string Chain(int lists) {
    std::string text = "Phrase={l1}\n";
    for (int i = 1; i <= lists; ++i) {
        text += "[@l" + std::to_string(i) +
                "]\n* = " + (i < lists ? "{l" + std::to_string(i + 1) + "}" : std::string("x")) +
                "\n";
    }
    return text;
}

// Each list refers to the next twice: a phrase of 2^(N+1) - 1 choices.
std::string Doubling(int lists) {
    // The phrase reaches l1 once and each list's alternative names the next twice, so list i is
    // reached 2^(i-1) times: for three lists, 1, 2 and 4.
    std::string text = "Phrase={l1}\n";
    for (int i = 1; i <= lists; ++i) {
        const std::string next = "{l" + std::to_string(i + 1) + "}";
        text += "[@l" + std::to_string(i) + "]\n* = " + (i < lists ? next + next : "x") + "\n";
    }
    return text;
}

// Thirteen marks each set or not, then a list that tests them all: 2^13 states.
std::string ManyStates() {
    // Each [@m] list either sets its mark or not. [@t]'s first alternative carries a ?a limit for
    // all thirteen marks, so every combination of set marks is a distinct state to consider.
    std::string phrase = "Phrase=";
    std::string lists;
    std::string limits;
    for (int i = 1; i <= 13; ++i) {
        const std::string n = std::to_string(i);
        phrase += "{m" + n + "}";
        lists += "[@m" + n + "]\n* +a" + n + " = a\n* = b\n";
        limits += " ?a" + n;
    }
    return phrase + "{t}\n" + lists + "[@t]\n*" + limits + " = x\n* = y\n";
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Numbered("+m", 3) gives " +m1 +m2 +m3". The leading blank lets the result follow "*" directly.
std::string Numbered(const char* prefix, int count) {
    std::string all;
    for (int i = 1; i <= count; ++i) {
        all += std::string(" ") + prefix + std::to_string(i);
    }
    return all;
}

} // namespace

TEST(CheckBase, FindsEachSecondLevelMistakeAtItsLine) {
    const std::vector<TCheckCase> cases = {
        {"a clean base", kSecond + "Phrase={x}\n[@x]\n* = a\n", {}},
        {"a level it does not know",
         "[Config]\nCount=1\nLevel=two\n[1]\nname=One\nCount=1\n[1.1]\nCount=1\n1=a\n",
         {"3 error unknown-level"}},
        {"a list no section declares",
         kSecond + "Phrase={y}\n[@x]\n* = a\n",
         {"6 error unknown-list", "7 warning unreached-list"}},
        {"a list that reaches itself",
         kSecond + "Phrase={x}\n[@x]\n* = {y}\n[@y]\n* = {x}\n",
         {"10 error list-cycle"}},
        {"a reference not closed",
         kSecond + "Phrase={x} {y\n[@x]\n* = a\n",
         {"6 error bad-reference"}},
        {"a form no list declares",
         kSecond + "Phrase={x:pl}\n[@x]\n* = a\n",
         {"6 error unknown-form"}},
        {"a kind's form its list does not give",
         kSecond + "Form=pl\nPhrase={x}{y}\n[@x]\nForms=m f\n* = a | b\n[@y]\nForms=pl\n* = c\n",
         {"8 error form-not-given"}},
        {"texts that do not match the forms",
         kSecond + "Phrase={x}\n[@x]\nForms=m f\n* = a | b | c\n",
         {"9 error form-count"}},
        {"a form named twice",
         kSecond + "Phrase={x}\n[@x]\nForms=m M\n* = a\n",
         {"8 error duplicate-form"}},
        {"weights that are no weights",
         kSecond + "Phrase={x}\n[@x]\n* 0 = a\n* 1.234 = b\n* 20000 = c\n* 0.01 = d\n",
         {"8 error bad-weight", "9 error bad-weight", "10 error bad-weight"}},
        {"tokens that mean nothing",
         kSecond + "Phrase={x}\n[@x]\nForms=m n\n* x = a\n* 1 2 = b\n* >m >n = c\n",
         {"9 error bad-token", "10 error bad-token", "11 error bad-token"}},
        {"names that are no names",
         kSecond + "Phrase={x}\n[@x]\n* +a/b = a\n[@bad name]\n* = b\n",
         {"8 error bad-name", "9 error bad-name"}},
        {"limits nothing meets",
         kSecond + "Phrase={x}\n[@x]\n* ?m = a\n* !n = b\n",
         {"8 error limit-never-met", "9 warning limit-always-met"}},
        {"a choice left with nothing to pick",
         kSecond + "Phrase={x}{y}\n[@x]\n* +m = a\n* = b\n[@y]\n* !m = c\n",
         {"10 error empty-choice"}},
        {"a list without alternatives", kSecond + "Phrase={x}\n[@x]\n", {"7 error empty-choice"}},
        {"a list no kind reaches",
         kSecond + "Phrase={x}\n[@x]\n* = a\n[@y]\n* = {z}\n",
         {"9 warning unreached-list", "10 error unknown-list"}},
        {"a list declared twice",
         kSecond + "Phrase={x}\n[@x]\n* = a\n[@X]\n* = b\n",
         {"9 warning duplicate-section"}},
        {"keys no rule reads",
         kSecond + "Phrase={x}\nCount=2\n[@x]\nbogus=1\n* = a\n",
         {"7 warning unused-key", "9 warning unused-key"}},
        {"references 32 deep", kSecond + Chain(32), {}},
        {"references 33 deep", kSecond + Chain(33), {"70 error too-deep"}},
        {"a phrase of 1023 choices", kSecond + Doubling(10), {}},
        {"a phrase of 2^30 - 1 choices", kSecond + Doubling(30), {"6 error too-many-choices"}},
        {"more marks than a kind may reach",
         kSecond + "Phrase={x}\n[@x]\n*" + Numbered("+m", 257) + " = a\n",
         {"8 error too-many-marks"}},
        {"more forms than a kind may reach",
         kSecond + "Phrase={x}\n[@x]\nForms=" + Numbered("f", 65) + "\n* = a\n",
         {"8 error too-many-forms"}},
        {"weights past their sum's limit",
         kSecond + "Phrase={x}\n[@x]\n" + Repeated("* 10000 = a\n", 2148),
         {"7 error weights-too-large"}},
        {"too many states to count", kSecond + ManyStates(), {"6 error too-complex"}},
    };
    // EXPECT rather than ASSERT, so every failing case is reported under its own name.
    for (const TCheckCase& c : cases) {
        EXPECT_EQ(Findings(c.Base), c.Expected) << c.Name;
    }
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
    // One non-UTF-8 line is enough to make the whole base count as not UTF-8.
    TCoolIni cp1251 = OpenBase(dir.Write("cp1251.kvl", "[1]\nname=кот\nx=\xEA\xEE\xF2\n"));
    EXPECT_TRUE(BaseIsUtf8(utf8));
    EXPECT_FALSE(BaseIsUtf8(cp1251));
}
