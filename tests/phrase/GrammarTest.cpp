// The second level of the base format: a table of small bases, one feature each, with the
// phrases a seed gives, worked out by hand from the rule (docs/base-format.md, "How a phrase
// is made") and the draws of docs/random-source.md; their counts; and the first level left
// as it was for every base that does not say Level=2.

#include "LiteralGrammar.h"
#include "LiteralPhrase.h"
#include "TestFiles.h"
#include "uKindRule.h"
#include "uPhrases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Seed 1 draws 1410184549, 672584604, 1915668986, 576821944, 167078712, 174053283, ...
// Seed 7 draws 1281355180, 329995664, 1530856614, 1287542883, ...
// Seed 42 draws 1245678409, 1910699596, 1075687481, 1496361670, ...

struct TPhraseCase {
    const char* Name;
    std::string Base; // after the head: [Config] Count=1, Level=2
    std::uint32_t Seed;
    std::vector<std::string> Phrases; // of kind 1, press after press
};

const std::string kHead = "[Config]\nCount=1\nLevel=2\n[1]\nname=One\n";

std::vector<std::string> Presses(TCoolIni& base, std::int32_t kind, std::uint32_t seed,
                                 std::size_t count) {
    TRandomSource random;
    random.SeedRandom(seed);
    std::vector<std::string> phrases;
    for (std::size_t i = 0; i < count; ++i) {
        base.ResetCursor();
        phrases.push_back(MakePhrase(base, kind, random));
    }
    return phrases;
}

std::vector<std::string> LiteralPresses(TCoolIni& base, std::int32_t kind, std::uint32_t seed,
                                        std::size_t count) {
    TRandomSource random;
    random.SeedRandom(seed);
    std::vector<std::string> phrases;
    for (std::size_t i = 0; i < count; ++i) {
        phrases.push_back(LiteralGrammarPhrase(base, kind, random));
    }
    return phrases;
}

} // namespace

TEST(Grammar, EachFeatureMakesThePhrasesWorkedOutByHand) {
    const std::vector<TPhraseCase> cases = {
        // W = 300; 49 -> a, 204 -> c; 86 -> a, 244 -> c; 12 -> a, 183 -> b.
        {"one list shared by two slots",
         "Phrase={x}-{x}\n[@x]\n* = a\n* = b\n* = c\n",
         1,
         {"a-c", "a-c", "a-b"}},
        // Form f: adj 49 of 300 -> big in f; 244 -> old in f. "red" has one text for all;
        // [@who] declares no f and gives its first text. {ADJ} names [@adj].
        {"the kind's form picks each alternative's text",
         "Form=F\nPhrase={ADJ} {noun} {who}\n[@adj]\nForms=M F\n* = big | bigf\n* = red\n"
         "* = old|oldf\n[@noun]\nForms=m f\n* = cat | catf\n[@who]\nForms=nom dat\n"
         "* = he | him\n",
         1,
         {"bigf catf he", "oldf catf he"}},
        {"{name:form} holds for everything the list reaches, then the form before is back",
         "Form=m\nPhrase={a:f} {a}\n[@a]\nForms=m f\n* = x{b} | y{b}\n[@b]\nForms=m f\n"
         "* = 1 | 2\n",
         1,
         {"y2 x1"}},
        // {w:m} -> {s} in m: "S{n}", then f: n gives F; the switch ends with {w:m}, so the
        // next {n} is in m. {s} again switches for the rest of the phrase.
        {">form keeps the alternative's own text and switches what follows",
         "Form=m\nPhrase={w:m}{n} {s}{n}\n[@w]\n* = {s}\n[@s]\nForms=m f\n* >f = S{n} | Sf{n}\n"
         "[@n]\nForms=m f\n* = M | F\n",
         1,
         {"SFM SFF"}},
        // night (109 of 300) forbids overslept: deed draws 196 of 200 among the other two.
        // Then yesterday (281): all three, 70 of 300 -> watched.
        {"a mark set by one choice limits the next",
         "Phrase={when} {deed}\n[@when]\n* +morning = morning\n* +night = night\n"
         "* = yesterday\n[@deed]\n* !morning = watched\n* !night = overslept\n* = dropped\n",
         42,
         {"night dropped", "yesterday watched"}},
        // clever (180 of 200): only "of favours" allowed; inventor (14): only "of lateness".
        {"?mark needs the mark, !mark needs it unset",
         "Phrase={title} {what}\n[@title]\n* +inv = inventor\n* = clever\n[@what]\n"
         "* ?inv = of lateness\n* !inv = of favours\n",
         7,
         {"clever of favours", "inventor of lateness"}},
        {"a kind's Marks= are set from the start",
         "Marks=polite\nPhrase={greet}\n[@greet]\n* ?polite = Good day\n* !polite = Hey\n",
         1,
         {"Good day", "Good day"}},
        // W = 220: 169 and 164 -> ", tfu!" (sums 100, 200, 220); 66 -> "!"; 204 -> the rare.
        {"weights in hundredths",
         "Phrase=Ah{end}\n[@end]\n* = \"!\"\n* = \", tfu!\"\n* 0.2 = \", you too!\"\n",
         1,
         {"Ah, tfu!", "Ah, tfu!", "Ah!", "Ah, you too!"}},
        // [@b] has nothing allowed after +m and still draws: c takes the third draw (186 of
        // 200 -> C2), then the sixth (83 -> C1).
        {"a choice with nothing allowed draws and adds nothing",
         "Phrase={a}{b}{c}\n[@a]\n* +m = A\n[@b]\n* !m = B\n[@c]\n* = C1\n* = C2\n",
         1,
         {"AC2", "AC1"}},
        {"a list without alternatives draws too",
         "Phrase={a}{e}{c}\n[@a]\n* = A\n[@e]\n[@c]\n* = C1\n* = C2\n",
         1,
         {"AC2", "AC1"}},
        // y draws second: 4 of 200 -> p; then 144 -> q.
        {"references nest, and doubled braces are braces",
         "Phrase={{{x}}} and {{}}\n[@x]\n* = <{y}>\n[@y]\n* = p\n* = q\n",
         1,
         {"{<p>} and {}", "{<q>} and {}"}},
    };
    for (const TPhraseCase& c : cases) {
        const TTempDir dir;
        TCoolIni base = OpenBase(dir.Write("base.kvl", kHead + c.Base));
        EXPECT_EQ(Presses(base, 1, c.Seed, c.Phrases.size()), c.Phrases) << c.Name;
        EXPECT_EQ(LiteralPresses(base, 1, c.Seed, c.Phrases.size()), c.Phrases) << c.Name;
    }
}

// A base moves over one kind at a time: a kind without Phrase= keeps the level-1 rule.
TEST(Grammar, AKindWithoutPhraseKeepsTheFirstLevel) {
    const TTempDir dir;
    TCoolIni base =
        OpenBase(dir.Write("base.kvl", "[Config]\nCount=2\nLevel=2\n"
                                       "[1]\nname=Old\nCount=1\n[1.1]\nCount=2\n1=a\n2=b\n"
                                       "[2]\nname=New\nPhrase={x}\n[@x]\n* = c\n"));
    // 1410184549 mod 2 = 1 -> key 2; 672584604 mod 2 = 0 -> key 1.
    EXPECT_EQ(Presses(base, 1, 1, 2), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Presses(base, 2, 1, 2), (std::vector<std::string>{"c", "c"}));
}

// A base that does not say Level=2 reads as it always has, whatever its values hold: the
// syntax of the second level is plain text there.
TEST(BaseLevel, ABaseWithoutLevelTwoMakesItsPhrasesByteForByteAsBefore) {
    const std::string body = "[1]\nname={x}\nPhrase={x} {y:f}\nForm=f\nMarks=m\nCount=3\n"
                             "[1.1]\nCount=3\n1={x}\n2=\"a | b\"\n3=* +m ?n !o >f @y: 0.5 {{ }}\n"
                             "[1.2]\nCount=2\n1={y:f}|{\n2=}\n"
                             "[1.3]\nCount=1\n1=@x\n"
                             "[@x]\n* = never\nForms=m f\n* 2 +m = no\n";
    for (const std::string& config :
         {std::string("[Config]\nCount=1\n"), std::string("[Config]\nCount=1\nLevel=1\n"),
          std::string("[Config]\nCount=1\nLevel=3\n"),
          std::string("[Config]\nCount=1\nLevel= 2x\n")}) {
        const TTempDir dir;
        const std::string file = dir.Write("base.kvl", config + body);
        TCoolIni base = OpenBase(file);
        for (const std::uint32_t seed : {0u, 1u, 7u, 42u, 4294967295u}) {
            TRandomSource ours;
            TRandomSource literal;
            ours.SeedRandom(seed);
            literal.SeedRandom(seed);
            for (int press = 0; press < 8; ++press) {
                ASSERT_EQ(MakePhrase(base, 1, ours), LiteralPhrase(file, 1, literal)) << config;
                ASSERT_EQ(ours.State(), literal.State());
            }
        }
        EXPECT_EQ(ReadKindRule(base, 1).Plan()->SlotCount(), 3) << config;
    }
}

struct TCountCase {
    const char* Name;
    std::string Base;
    std::string Phrases;
    std::string RepeatAfter;
};

TEST(Grammar, CountsTheDifferentPhrasesAndTheirChances) {
    const std::vector<TCountCase> cases = {
        // 3 x 3 equally likely: as a level-1 kind of two slots of three.
        {"two slots of one list", "Phrase={x}-{x}\n[@x]\n* = a\n* = b\n* = c\n", "9", "4"},
        // a twice: 2 texts, with chances 2/3 and 1/3: 1 / (4/9 + 1/9) = 1.8, about 2.
        {"the same text counts once", "Phrase={x}\n[@x]\n* = a\n* = a\n* = b\n", "2", "3"},
        // +m makes no difference while nothing tests m; once !m is tested it does.
        {"marks nothing tests do not tell texts apart",
         "Phrase={x}{y}\n[@x]\n* +m = a\n* = a\n[@y]\n* = b\n", "1", "2"},
        {"marks something tests do",
         "Phrase={x}{y}\n[@x]\n* +m = a\n* = a\n[@y]\n* = b\n* !m = c\n", "3", "3"},
        // morning and night: 2 deeds each, chance 1/6; yesterday: 3, chance 1/9.
        // 1 / (4/36 + 3/81) = 6.75, about 7.
        {"limits",
         "Phrase={when} {deed}\n[@when]\n* +morning = morning\n* +night = night\n"
         "* = yesterday\n[@deed]\n* !morning = watched\n* !night = overslept\n* = dropped\n",
         "7", "4"},
        // 1 / ((1 + 1 + 0.04) / 4.84) = 2.37, about 2.
        {"weights change the chances, not the count",
         "Phrase={end}\n[@end]\n* = !\n* = ?\n* 0.2 = .\n", "3", "3"},
        {"the kind's form decides the texts",
         "Form=f\nPhrase={a}\n[@a]\nForms=m f\n* = x | y\n* = z | y\n", "1", "2"},
        {"a choice with nothing allowed adds one empty text",
         "Phrase={a}{b}{c}\n[@a]\n* +m = A\n[@b]\n* !m = B\n[@c]\n* = C1\n* = C2\n", "2", "3"},
        {"no references: the one empty phrase", "Phrase=just this\n", "1", "2"},
    };
    for (const TCountCase& c : cases) {
        const TTempDir dir;
        TCoolIni base = OpenBase(dir.Write("base.kvl", kHead + c.Base));
        const TKindCount count = CountKind(ReadKindRule(base, 1));
        ASSERT_TRUE(count.Counted) << c.Name;
        EXPECT_EQ(count.Phrases.ToDecimal(), c.Phrases) << c.Name;
        EXPECT_EQ(count.RepeatAfter, c.RepeatAfter) << c.Name;
    }
}

// A kind whose grammar has a mistake makes no phrase and draws nothing; the count says why.
TEST(Grammar, ARefusedKindMakesTheEmptyPhraseAndDrawsNothing) {
    const TTempDir dir;
    TCoolIni base = OpenBase(dir.Write("base.kvl", kHead + "Phrase={a} {nope}\n[@a]\n* = a\n"));
    TRandomSource random;
    random.SeedRandom(1);
    const std::uint64_t before = random.State();
    const TKindRule rule = ReadKindRule(base, 1);
    ASSERT_NE(rule.Refusal(), nullptr);
    EXPECT_EQ(rule.Refusal()->Line, 6);
    EXPECT_EQ(rule.Refusal()->Code, TFindingCode::UnknownList);
    EXPECT_EQ(MakePhrase(base, 1, random), "");
    EXPECT_EQ(random.State(), before);
    EXPECT_FALSE(CountKind(rule).Counted);
}

// Counts multiply at any size: both within 64 bits, one beyond, both beyond.
TEST(Product, MultipliesCountsOfAnySize) {
    const auto big = [](std::uint64_t high, std::uint64_t low) {
        // high * 2^64 + low
        TBigCount value(high);
        for (int i = 0; i < 4; ++i) {
            value.Multiply(0x10000u);
        }
        value.Add(TBigCount(low));
        return value;
    };
    const TBigCount max(~std::uint64_t{0});
    EXPECT_EQ(Product(max, max).ToDecimal(), "340282366920938463426481119284349108225");
    TBigCount tenTo30(1000000000000000ull);
    tenTo30.Multiply(1000000000u);
    tenTo30.Multiply(1000000u);
    tenTo30.Add(TBigCount(7));
    const TBigCount mid((std::uint64_t{1} << 63) + 11);
    EXPECT_EQ(Product(tenTo30, mid).ToDecimal(),
              "9223372036854775819000000000064563604257983430733");
    EXPECT_EQ(Product(mid, tenTo30), Product(tenTo30, mid));
    // (2^64 + 3) (2^70 + 5)
    EXPECT_EQ(Product(big(1, 3), big(64, 5)).ToDecimal(),
              "21778071482940061665289983458153947201551");
    EXPECT_EQ(Product(big(1, 3), TBigCount()), TBigCount());
}
