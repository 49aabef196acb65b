#include "uPhrases.h"

#include "LiteralPhrase.h"
#include "PhraseTestUtil.h"

#include <gtest/gtest.h>

#include "uCodePage.h"
#include "uPhraseCount.h"
#include "uPressRule.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// First draws after SeedRandom(1).
constexpr std::int32_t kSeed1Draws[] = {1410184549, 672584604, 1915668986, 576821944};

// The state of a source seeded with `seed` after `draws` draws.
std::uint64_t StateAfter(std::uint32_t seed, int draws) {
    TRandomSource random;
    random.SeedRandom(seed);
    for (int i = 0; i < draws; ++i) {
        random.DrawRandom();
    }
    return random.State();
}

class MakePhraseTest : public ::testing::Test {
protected:
    void SetUp() override { FRandom.SeedRandom(1); }

    std::string Make(const std::string& base, std::int32_t kind) {
        WriteBytes(FBase, base);
        return MakePhrase(FBase, kind, FRandom);
    }

    TTempDir FDir;
    const std::string FBase = FDir.File("base.kvl");
    TRandomSource FRandom;
};

struct TSlotCase {
    const char* Name;
    const char* CountLine; // the slot's count line, or "" for none
    std::string Phrase;
    int Draws;
};

} // namespace

TEST_F(MakePhraseTest, SlotCountDecidesDrawAndKey) {
    static_assert(kSeed1Draws[0] % 3 == 1 && kSeed1Draws[0] % 5 == 4);
    const std::vector<TSlotCase> cases = {
        {"count missing reads key 1 without a draw", "", "a", 0},
        {"count zero reads key 1 without a draw", "Count=0\n", "a", 0},
        {"count not a number acts as zero", "Count=two\n", "a", 0},
        {"count one draws and reads key 1", "Count=1\n", "a", 1},
        {"negative count acts as its absolute value", "Count=-3\n", "b", 1},
        {"count above the keys present can pick nothing", "Count=5\n", "", 1},
    };
    for (const TSlotCase& c : cases) {
        FRandom.SeedRandom(1);
        const std::string base =
            std::string("[1]\nCount=1\n[1.1]\n") + c.CountLine + "1=a\n2=b\n3=c\n";
        EXPECT_EQ(Make(base, 1), c.Phrase) << c.Name;
        EXPECT_EQ(FRandom.State(), StateAfter(1, c.Draws)) << c.Name;
    }
}

// A slot count of -2147483648 with the draw 2147483647 (the first draw after
// this seed) makes index + 1 wrap: the key read is -2147483648, computed
// without overflow, which the sanitizer build checks.
TEST_F(MakePhraseTest, LowestSlotCountPicksTheWrappedKeyWithoutOverflow) {
    TRandomSource probe;
    probe.SeedRandom(kLargestDrawSeed);
    ASSERT_EQ(probe.DrawRandom(), 2147483647);
    for (const char* count : {"-2147483648", "$80000000"}) {
        FRandom.SeedRandom(kLargestDrawSeed);
        const std::string base = std::string("[1]\nCount=1\n[1.1]\nCount=") + count +
                                 "\n1=first\n2147483647=last\n-2147483648=wrapped\n";
        EXPECT_EQ(Make(base, 1), "wrapped") << count;
        EXPECT_EQ(FRandom.State(), StateAfter(kLargestDrawSeed, 1)) << count;
    }
}

TEST_F(MakePhraseTest, KindWithoutSlotsGivesEmptyPhraseAndNoDraw) {
    for (const char* kindCount : {"", "Count=0\n", "Count=-4\n", "Count=x\n"}) {
        FRandom.SeedRandom(1);
        const std::string base = std::string("[1]\n") + kindCount + "[1.1]\nCount=1\n1=a\n";
        EXPECT_EQ(Make(base, 1), "") << kindCount;
        EXPECT_EQ(FRandom.State(), StateAfter(1, 0)) << kindCount;
    }
}

TEST_F(MakePhraseTest, SlotsJoinInSlotOrderWithNothingBetween) {
    const std::string base = "[2]\nCount=3\n"
                             "[2.3]\nCount=1\n1=\"" +
                             kYozhik +
                             " \"\n"
                             "[2.1]\nCount=1\n1=ab\n"
                             "[2.2]\nCount=1\n1=  cd  \n";
    EXPECT_EQ(Make(base, 2), "abcd" + kYozhik + " ");
    EXPECT_EQ(FRandom.State(), StateAfter(1, 3));
}

TEST_F(MakePhraseTest, SeedOneGivesAlternativesTenFiveSeven) {
    std::string base = "[1]\nCount=1\n[1.1]\nCount=10\n";
    for (int key = 1; key <= 10; ++key) {
        base += std::to_string(key) + "=" + std::to_string(key) + "\n";
    }
    WriteBytes(FBase, base);
    std::vector<std::string> phrases;
    for (int press = 0; press < 3; ++press) {
        phrases.push_back(MakePhrase(FBase, 1, FRandom));
    }
    EXPECT_EQ(phrases, (std::vector<std::string>{"10", "5", "7"}));
}

TEST_F(MakePhraseTest, KindZeroReadsSectionZero) {
    EXPECT_EQ(Make("[1]\nCount=1\n[1.1]\nCount=1\n1=a\n", 0), "");
    EXPECT_EQ(FRandom.State(), StateAfter(1, 0));
    EXPECT_EQ(Make("[0]\nCount=1\n[0.1]\nCount=1\n1=" + kMir + "\n", 0), kMir);
}

TEST_F(MakePhraseTest, EachCallReadsTheBaseAsItStandsNow) {
    EXPECT_EQ(Make("[1]\nCount=1\n[1.1]\nCount=1\n1=old\n", 1), "old");
    std::filesystem::remove(FBase);
    EXPECT_EQ(MakePhrase(FBase, 1, FRandom), "");
    EXPECT_EQ(FRandom.State(), StateAfter(1, 1)) << "a missing base draws nothing";
    EXPECT_EQ(Make("[1]\nCount=1\n[1.1]\nCount=1\n1=" + kPrivet + "\n", 1), kPrivet);
    EXPECT_EQ(FRandom.State(), StateAfter(1, 2));
}

// A slot count typo such as 2147483647 once meant billions of empty rounds; the
// phrase and the draws must be those of a count that just covers the slots present.
TEST_F(MakePhraseTest, HugeSlotCountGivesTheSamePhraseQuickly) {
    const std::string slots = "[3.2]\nCount=4\n1=a\n2=b\n3=c\n4=d\n"
                              "[3.5]\nCount=2\n1=e\n2=f\n"
                              "[3.9]\nCount=3\n1=g\n2=h\n3=i\n";
    std::vector<std::string> capped;
    for (int press = 0; press < 4; ++press) {
        capped.push_back(Make("[3]\nCount=9\n" + slots, 3));
    }
    const std::uint64_t cappedState = FRandom.State();

    FRandom.SeedRandom(1);
    std::vector<std::string> huge;
    for (int press = 0; press < 4; ++press) {
        huge.push_back(Make("[3]\nCount=2147483647\n" + slots +
                                "[3.2147483647]\n1=!\n[3.2147483648]\n1=?\n[3.99999999999]\n1=?\n",
                            3));
    }
    for (std::string& phrase : capped) {
        phrase += "!";
    }
    EXPECT_EQ(huge, capped);
    EXPECT_EQ(FRandom.State(), cappedState);
}

namespace {

// Gaps, duplicates, sections out of order, look-alike names and counts past the
// last slot, so that any read skipped or added shows in the texts or the draws.
const char kTrickyBase[] = "[Config]\nCount=6\n"
                           "[1.1]\nCount=2\n1=early1a\n2=early1b\n"
                           "[1]\nCount=12\nname=one\n"
                           "[1.1]\nCount=3\n1=late1a\n2=late1b\n3=late1c\n"
                           "[1.3]\nCount=-2\n1=x3\n2=y3\n"
                           "[1.2]\nCount=0\n1=zero2\n"
                           "[1.3]\nCount=1\n1=second3\n"
                           "[ 1.5 ]\nCount=2\n1=five\n"
                           "[1.05]\nCount=1\n1=bad\n"
                           "[01.6]\nCount=1\n1=bad\n"
                           "[1.6x]\nCount=1\n1=bad\n"
                           "[1.+7]\nCount=1\n1=bad\n"
                           "[1.7]\n1=seven\n"
                           "[1.12]\nCount=7\n1=a\n2=b\n3=c\n4=d\n5=e\n6=f\n7=g\n"
                           "[1.13]\nCount=1\n1=beyond\n"
                           "[4]\nname=four\n"
                           "[2.2]\nCount=3\n1=p\n2=q\n3=r\n"
                           "[2]\nCount=3\nname=two\n"
                           "[2.1]\nCount=2\n1=s\n2=t\n"
                           "[2.2]\nCount=1\n1=wrapped\n"
                           "[2.3]\nCount=75\n2=s2\n1=s1\n75=s75\n40=s40\n2=again\n"
                           "[3]\nCount=2\n"
                           "[4]\nname=four-late\n"
                           "[0]\nCount=1\n[0.1]\nCount=2\n1=z0\n2=z1\n";

// `presses` presses of `kind` from each seed, made by make(random) and by the literal
// loop over baseFile: the same phrases, and the same draws taken.
template <typename TMake>
testing::AssertionResult SamePressesAsTheLiteralLoop(const std::string& baseFile, std::int32_t kind,
                                                     std::initializer_list<std::uint32_t> seeds,
                                                     int presses, TMake make) {
    for (const std::uint32_t seed : seeds) {
        TRandomSource ours;
        TRandomSource literal;
        ours.SeedRandom(seed);
        literal.SeedRandom(seed);
        for (int press = 0; press < presses; ++press) {
            const std::string phrase = make(ours);
            const std::string expected = LiteralPhrase(baseFile, kind, literal);
            if (phrase != expected || ours.State() != literal.State()) {
                return testing::AssertionFailure()
                       << "kind " << kind << " seed " << seed << " press " << press << ": \""
                       << phrase << "\", the literal loop \"" << expected << "\"";
            }
        }
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(MakePhraseTest, SkippingAbsentSlotsMatchesTheLiteralLoop) {
    WriteBytes(FBase, kTrickyBase);
    for (const std::uint32_t seed : {0u, 1u, 7u, 4294967295u}) {
        TRandomSource ours;
        TRandomSource literal;
        ours.SeedRandom(seed);
        literal.SeedRandom(seed);
        for (int press = 0; press < 20; ++press) {
            for (std::int32_t kind = -1; kind <= 5; ++kind) {
                ASSERT_EQ(MakePhrase(FBase, kind, ours), LiteralPhrase(FBase, kind, literal))
                    << "seed " << seed << " press " << press << " kind " << kind;
                ASSERT_EQ(ours.State(), literal.State());
            }
        }
    }
    // The cursor at work: kind 1 reaches the later [1.1] and the later [1.3].
    FRandom.SeedRandom(1);
    const std::string phrase = MakePhrase(FBase, 1, FRandom);
    EXPECT_EQ(phrase.rfind("late1", 0), 0u) << phrase;
    EXPECT_NE(phrase.find("zero2second3five"), std::string::npos) << phrase;
}

TEST_F(MakePhraseTest, SkippingAbsentKindsMatchesTheLiteralCatalogue) {
    WriteBytes(FBase, kTrickyBase);
    const TCatalogue catalogue = ReadCatalogue(FBase);
    EXPECT_EQ(catalogue.Names, LiteralNames(FBase));
    EXPECT_EQ(catalogue.Names,
              (std::vector<std::string>{"one", "two", kNoName, "four-late", kNoName, kNoName}));
}

// The window makes a fresh store for every press; a plan is made once, over a store whose
// cursor has moved since it was opened (the catalogue read first), and then makes any
// number of phrases. Both must give the same phrases and leave the same draws.
TEST_F(MakePhraseTest, APlanMakesThePressesOfFreshStores) {
    WriteBytes(FBase, kTrickyBase);
    TCoolIni ini = OpenBase(FBase);
    ReadCatalogue(ini);
    const TSectionNumbers numbers(ini);
    for (std::int32_t kind = -1; kind <= 5; ++kind) {
        const TKindPlan plan = PlanKind(ini, numbers, kind);
        ASSERT_TRUE(SamePressesAsTheLiteralLoop(
            FBase, kind, {0u, 1u, 7u, 4294967295u}, 40,
            [&](TRandomSource& random) { return MakePhrase(plan, random); }));
    }
}

namespace {

// One slot section of two texts.
std::string SlotSection(const std::string& name) {
    return "[" + name + "]\nCount=2\n1=" + name + "a\n2=" + name + "b\n";
}

// Kind 1 of slotCount slots, their sections in the given order.
std::string SlotsInOrder(std::int32_t slotCount, std::initializer_list<int> slots) {
    std::string base = "[1]\nCount=" + std::to_string(slotCount) + "\n";
    for (const int slot : slots) {
        base += SlotSection("1." + std::to_string(slot));
    }
    return base;
}

} // namespace

// A kind's slots are found by walking on from its section while the next section bears the
// next slot's name, and by the table of numbered sections past where the walk stops. Both
// against the reads a press makes, one by one, and counting against the plan.
TEST_F(MakePhraseTest, PlansReadTheSectionsOfThePressesReads) {
    std::string manySlots = "[Config]\nCount=1\n[1]\nCount=25\n";
    for (int slot = 1; slot <= 25; ++slot) {
        manySlots += SlotSection("1." + std::to_string(slot));
    }
    const std::pair<const char*, std::string> cases[] = {
        {"in order, past nine", manySlots},
        {"in order, count above the slots", SlotsInOrder(12, {1, 2, 3})},
        {"in order, count below the slots", SlotsInOrder(2, {1, 2, 3, 4})},
        {"descending", SlotsInOrder(12, {12, 11, 10, 3, 2, 1})},
        {"a gap", SlotsInOrder(12, {1, 2, 4, 5})},
        {"a slot again after the walk", SlotsInOrder(12, {1, 2, 3, 2, 4})},
        {"a slot again before the kind", SlotSection("1.2") + SlotsInOrder(3, {1, 2, 3})},
        {"slots of two kinds interleaved",
         "[1]\nCount=3\n" + SlotSection("1.1") + "[2]\nCount=3\n" + SlotSection("2.1") +
             SlotSection("1.2") + SlotSection("2.2") + SlotSection("1.3") + SlotSection("2.3")},
        {"the kind after its slots", SlotSection("1.1") + SlotSection("1.2") + "[1]\nCount=2\n"},
        {"look-alike names in the walk's way",
         "[1]\nCount=4\n" + SlotSection("1.1") + SlotSection("1.02") + SlotSection("1.2") +
             SlotSection(" 1.3 ") + SlotSection("1.3") + SlotSection("1.4x") + SlotSection("1.4")},
        {"the kind's own name again", "[1]\nCount=2\n[1]\nCount=1\n" + SlotSection("1.1")},
        {"a huge count", SlotsInOrder(2147483647, {1, 2}) + SlotSection("1.2147483647")},
        {"kinds 0 and -1", "[0]\nCount=2\n" + SlotSection("0.1") + SlotSection("0.2") +
                               "[-1]\nCount=2\n" + SlotSection("-1.1") + SlotSection("-1.2")},
    };
    for (const auto& [name, base] : cases) {
        WriteBytes(FBase, base);
        TCoolIni ini = OpenBase(FBase);
        const TSectionNumbers numbers(ini);
        for (const std::int32_t kind : {-1, 0, 1, 2}) {
            // The reads of a press, slot by slot, as far as the base has numbered sections.
            std::vector<std::pair<std::int32_t, std::int32_t>> literal;
            ini.ResetCursor();
            const std::int32_t slotCount = ini.FindKey(KindSectionName(kind), "Count").Integer(0);
            for (std::int32_t slot = 1; slot <= std::min(slotCount, 100); ++slot) {
                const TCoolIni::TFoundKey count = ini.FindKey(SlotSectionName(kind, slot), "Count");
                if (count.Section >= 0) {
                    literal.emplace_back(slot, count.Section);
                }
            }
            if (slotCount > 100) {
                literal.emplace_back(2147483647, ini.FindKey("1.2147483647", "Count").Section);
            }
            const TKindPlan plan = PlanKind(ini, numbers, kind);
            std::vector<std::pair<std::int32_t, std::int32_t>> planned;
            for (const TKindPlan::TSlot& slot : plan.Slots()) {
                planned.emplace_back(slot.Number, slot.Section);
            }
            EXPECT_EQ(planned, literal) << name << ", kind " << kind;
            const TKindPhraseCount counted = CountKindPhrases(ini, numbers, kind);
            const TPhraseCount fromPlan = CountPhrases(plan);
            EXPECT_EQ(counted.SlotCount, plan.SlotCount()) << name << ", kind " << kind;
            EXPECT_EQ(counted.Phrases.Phrases, fromPlan.Phrases) << name << ", kind " << kind;
            EXPECT_EQ(counted.Phrases.SmallestSlot, fromPlan.SmallestSlot) << name;
            EXPECT_EQ(counted.Phrases.SmallestTexts, fromPlan.SmallestTexts) << name;
        }
    }
}

// A draw's remainder is computed without a division, and a slot whose count lies far
// above its keys keeps only the keys a draw can name: both against the literal loop, for
// counts of every size and sign.
TEST_F(MakePhraseTest, EveryCountPicksTheKeyOfTheLiteralLoop) {
    const std::int64_t counts[] = {1, 2, 3, 7, 10, 97, 1000, 65537, 2147483647, -5, -2147483648};
    for (const std::int64_t count : counts) {
        std::string base = "[1]\nCount=1\n[1.1]\nCount=" + std::to_string(count) + "\n";
        for (int key = 1; key <= 40; ++key) {
            base += std::to_string(key) + "=k" + std::to_string(key) + "\n";
        }
        const std::int64_t top = count < 0 ? -count : count;
        for (const std::int64_t key : {top - 1, top, top + 1}) {
            base += std::to_string(key) + "=top" + std::to_string(key) + "\n";
        }
        base += "-2147483648=wrapped\n";
        WriteBytes(FBase, base);
        TCoolIni ini = OpenBase(FBase);
        const TKindPlan plan = PlanKind(ini, 1);
        ASSERT_TRUE(SamePressesAsTheLiteralLoop(
            FBase, 1, {1u, kLargestDrawSeed, 99u}, 300,
            [&](TRandomSource& random) { return MakePhrase(plan, random); }))
            << "count " << count;
    }
}

// A plan finds a slot's texts in one pass over its lines, not by a read for each number a
// draw can name: each alternative must still be the text the read of its key gives (the
// first line of the key; keys only written like a number name nothing), for every index,
// in a table or with the keys present alone.
TEST_F(MakePhraseTest, EveryAlternativeIsTheTextItsKeysReadGives) {
    std::string fewKeysOutOfOrder;
    for (int i = 0; i < 3000; ++i) {
        fewKeysOutOfOrder += "3=c" + std::to_string(i) + "\n2=b" + std::to_string(i) + "\n";
    }
    std::string linesNamingNothing;
    for (int i = 0; i < 5000; ++i) {
        linesNamingNothing += i % 2 == 0 ? "=\n" : "x=1\n";
    }
    std::string manyKeysBackwards;
    for (int key = 6000; key >= 1; --key) {
        manyKeysBackwards += std::to_string(key) + "=v" + std::to_string(key % 7) + "\n";
    }
    const std::pair<const char*, std::string> cases[] = {
        {"the first line of a key", "Count=3\n1=a\n2=b\n1=again\nCOUNT=9\n3=c\n2=b2\n"},
        {"keys only written like numbers",
         "Count=9\n01=zero\n+2=plus\n3 =blank\n4a=x\n5\t=tab\n6=six\n-7=neg\n0=z\n"},
        {"values trimmed and unquoted", "Count=3\n1=  a b  \n2=\"  q  \"\n3=\"\n"},
        {"a count far above its keys", "Count=300\n300=top\n1=one\n150=mid\n301=past\n1=two\n"},
        {"a negative count far above its keys", "Count=-300\n299=x\n3=y\n"},
        {"thousands of lines of two keys", "Count=4\n" + fewKeysOutOfOrder + "1=late\n"},
        {"thousands of lines that name nothing", "Count=5000\n" + linesNamingNothing + "9=n\n"},
        {"thousands of keys from the last", "Count=7000\n" + manyKeysBackwards + "3=late\n"},
    };
    for (const auto& [name, lines] : cases) {
        WriteBytes(FBase, "[1]\nCount=1\n[1.1]\n" + lines);
        TCoolIni ini = OpenBase(FBase);
        const TKindPlan plan = PlanKind(ini, 1);
        const std::int32_t count = ini.ReadInteger("1.1", "Count", 0);
        std::vector<std::string> literal;
        for (std::uint32_t index = 0; index < DrawnAlternatives(count); ++index) {
            const std::string text = ini.ReadString("1.1", KeyOfIndex(index), "");
            if (std::find(literal.begin(), literal.end(), text) == literal.end()) {
                literal.push_back(text);
            }
        }
        const std::vector<std::string_view> texts = plan.DistinctTexts(0);
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end()), literal) << name;
        EXPECT_EQ(plan.DistinctTextCount(0), literal.size()) << name;
        EXPECT_EQ(CountKindPhrases(ini, TSectionNumbers(ini), 1).Phrases.Phrases,
                  TBigCount(literal.size()))
            << name;
        EXPECT_TRUE(SamePressesAsTheLiteralLoop(
            FBase, 1, {1u, 99u}, 100,
            [&](TRandomSource& random) { return MakePhrase(plan, random); }))
            << name;
    }
}

TEST_F(MakePhraseTest, ConvertedTextsMakeTheConvertedPhrases) {
    const std::string base = "[1]\nCount=2\n[1.1]\nCount=3\n1=" + kPrivet + "\n2=" + kMir +
                             "\n3=" + kYozhik + "\n[1.2]\nCount=2\n1=\" " + kMir + "!\"\n";
    WriteBytes(FBase, base);
    TCoolIni ini = OpenBase(FBase);
    const TKindPlan raw = PlanKind(ini, 1);
    TKindPlan utf8 = raw;
    utf8.ConvertTexts(&Cp1251ToUtf8);
    TRandomSource rawRandom;
    FRandom.SeedRandom(5);
    rawRandom.SeedRandom(5);
    for (int press = 0; press < 20; ++press) {
        const std::string phrase = MakePhrase(utf8, FRandom);
        EXPECT_EQ(phrase, Cp1251ToUtf8(MakePhrase(raw, rawRandom)));
        EXPECT_LE(phrase.size(), utf8.MaxPhraseLength());
    }
    EXPECT_EQ(utf8.MaxPhraseLength(), Cp1251ToUtf8(kPrivet + " " + kMir + "!").size());
}
