#include "uPhraseCount.h"

#include "PhraseTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TBigCount PowerOf(std::uint32_t base, int exponent) {
    TBigCount value(1);
    for (int i = 0; i < exponent; ++i) {
        value.Multiply(base);
    }
    return value;
}

TPhraseCount CountOf(const std::string& text, std::int32_t kind) {
    TTempDir dir;
    TCoolIni base = OpenBase(dir.Write("base.kvl", text));
    return CountPhrases(PlanKind(base, kind));
}

} // namespace

TEST(BigCount, StaysExactPastSixtyFourBits) {
    EXPECT_EQ(PowerOf(2, 64).ToDecimal(), "18446744073709551616");
    EXPECT_EQ(PowerOf(3, 50).ToDecimal(), "717897987691852588770249");
    EXPECT_EQ(PowerOf(1000, 10).ToDecimal(), "1" + std::string(30, '0'));
    EXPECT_EQ(PowerOf(1000000000, 3).ToDecimal(), "1" + std::string(27, '0'));
    EXPECT_EQ(TBigCount().ToDecimal(), "0");
    EXPECT_EQ(PowerOf(2, 64).ToUint64(), std::nullopt);
    EXPECT_EQ(PowerOf(2, 63).ToUint64(), std::uint64_t{1} << 63);

    TBigCount sum(~std::uint64_t{0});
    sum.Add(TBigCount(1));
    EXPECT_EQ(sum, PowerOf(2, 64));
    EXPECT_GT(sum, TBigCount(~std::uint64_t{0}));
    EXPECT_LT(PowerOf(3, 50), PowerOf(2, 80));
    EXPECT_NEAR(PowerOf(3, 50).Log2(), 50 * std::log2(3.0), 1e-9);
}

TEST(CountPhrases, MultipliesTheSlotsDifferentTexts) {
    struct TCase {
        const char* Name;
        std::string Slot2; // the body of section [1.2]
        std::uint64_t Phrases;
        std::int32_t SmallestSlot;
        std::uint64_t SmallestTexts;
    };
    const TCase cases[] = {
        {"three texts", "Count=3\n1=a\n2=b\n3=c\n", 4 * 3, 2, 3},
        {"a repeated text counts once", "Count=3\n1=a\n2=\" a\"\n3=a\n", 4 * 2, 2, 2},
        {"missing keys add the empty text once", "Count=6\n1=a\n4=b\n", 4 * 3, 2, 3},
        {"a slot that draws nothing adds its key 1", "Count=0\n1=a\n2=b\n", 4, 2, 1},
        {"a negative count acts as its size", "Count=-2\n1=a\n2=b\n", 4 * 2, 2, 2},
        {"a count far above its keys", "Count=2000000000\n1=a\n7=b\n", 4 * 3, 2, 3},
        {"the smallest slot is the first on a tie", "Count=4\n1=a\n2=b\n3=c\n4=d\n", 16, 1, 4},
    };
    for (const TCase& c : cases) {
        const TPhraseCount count =
            CountOf("[1]\nCount=3\n[1.1]\nCount=4\n1=w\n2=x\n3=y\n4=z\n[1.2]\n" + c.Slot2, 1);
        EXPECT_EQ(count.Phrases, TBigCount(c.Phrases)) << c.Name;
        EXPECT_EQ(count.SmallestSlot, c.SmallestSlot) << c.Name;
        EXPECT_EQ(count.SmallestTexts, c.SmallestTexts) << c.Name;
    }
    const TPhraseCount none = CountOf("[1]\nCount=0\n", 1);
    EXPECT_EQ(none.Phrases, TBigCount(1)) << "the empty phrase";
    EXPECT_EQ(none.SmallestSlot, 0);
}

// Twelve slots of a hundred texts each: 10^24 phrases, far past 2^64.
TEST(CountPhrases, CountsAKindPastSixtyFourBitsExactly) {
    std::string text = "[1]\nCount=12\n";
    for (int slot = 1; slot <= 12; ++slot) {
        text += "[1." + std::to_string(slot) + "]\nCount=100\n";
        for (int key = 1; key <= 100; ++key) {
            text += std::to_string(key) + "=" + kMir + std::to_string(key) + "\n";
        }
    }
    const TPhraseCount count = CountOf(text, 1);
    EXPECT_EQ(count.Phrases.ToDecimal(), "1" + std::string(24, '0'));
    EXPECT_EQ(RepeatLikelyAfter(count.Phrases), "1177410022516");
}

TEST(RepeatLikelyAfter, IsTheSmallestNumberOfPressesThatMoreLikelyRepeat) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1, "2"}, {2, "3"}, {365, "23"}, {1000000, "1178"}, {(1u << 24) - 1, "4823"}, {0, "0"},
    };
    for (const auto& [phrases, presses] : cases) {
        EXPECT_EQ(RepeatLikelyAfter(TBigCount(phrases)), presses) << phrases;
    }
    // Past the exact count the approximation takes over without a jump.
    EXPECT_EQ(RepeatLikelyAfter(TBigCount(1u << 24)), "4824");
    EXPECT_EQ(RepeatLikelyAfter(PowerOf(10, 100)), "1.177e+50");
    EXPECT_EQ(RepeatLikelyAfter(PowerOf(10, 36)), "1.177e+18");
}
