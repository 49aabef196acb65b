#include "uPhraseCount.h"

#include "PhraseTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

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
    const TPhraseCount fromTexts = CountPhrases(PlanKind(base, kind));
    // Counting reads how many different texts each slot has, not the texts: the same figures.
    const TPhraseCount fromCounts = CountKindPhrases(base, TSectionNumbers(base), kind).Phrases;
    EXPECT_EQ(fromCounts.Phrases, fromTexts.Phrases);
    EXPECT_EQ(fromCounts.SmallestSlot, fromTexts.SmallestSlot);
    EXPECT_EQ(fromCounts.SmallestTexts, fromTexts.SmallestTexts);
    return fromTexts;
}

// The plain way, for reference: base 2^32, schoolbook products, and the decimal digits by
// dividing the whole number by 10^9 again and again.
class TPlainCount {
public:
    explicit TPlainCount(std::uint64_t value) {
        for (; value != 0; value >>= 32) {
            FLimbs.push_back(static_cast<std::uint32_t>(value));
        }
    }

    TPlainCount operator*(const TPlainCount& other) const {
        TPlainCount product(0);
        product.FLimbs.assign(FLimbs.size() + other.FLimbs.size(), 0);
        for (std::size_t i = 0; i < FLimbs.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < other.FLimbs.size(); ++j) {
                const std::uint64_t step =
                    std::uint64_t{FLimbs[i]} * other.FLimbs[j] + product.FLimbs[i + j] + carry;
                product.FLimbs[i + j] = static_cast<std::uint32_t>(step);
                carry = step >> 32;
            }
            product.FLimbs[i + other.FLimbs.size()] = static_cast<std::uint32_t>(carry);
        }
        while (!product.FLimbs.empty() && product.FLimbs.back() == 0) {
            product.FLimbs.pop_back();
        }
        return product;
    }

    std::string ToDecimal() const {
        std::vector<std::uint32_t> rest = FLimbs;
        std::vector<std::uint32_t> chunks;
        while (!rest.empty()) {
            std::uint64_t remainder = 0;
            for (std::size_t i = rest.size(); i-- > 0;) {
                const std::uint64_t part = (remainder << 32) | rest[i];
                rest[i] = static_cast<std::uint32_t>(part / 1000000000u);
                remainder = part % 1000000000u;
            }
            chunks.push_back(static_cast<std::uint32_t>(remainder));
            while (!rest.empty() && rest.back() == 0) {
                rest.pop_back();
            }
        }
        std::string text = chunks.empty() ? "0" : std::to_string(chunks.back());
        for (std::size_t i = chunks.size() - 1; chunks.size() > 1 && i-- > 0;) {
            const std::string digits = std::to_string(chunks[i]);
            text += std::string(9 - digits.size(), '0') + digits;
        }
        return text;
    }

private:
    std::vector<std::uint32_t> FLimbs;
};

TPlainCount PlainProduct(const std::vector<std::uint64_t>& factors) {
    TPlainCount product(1);
    for (const std::uint64_t factor : factors) {
        product = product * TPlainCount(factor);
    }
    return product;
}

// Factors as a generated base's slots give them: few texts each, now and then many.
std::vector<std::uint64_t> RandomFactors(std::size_t count, std::uint64_t largest,
                                         std::mt19937_64& random) {
    std::uniform_int_distribution<std::uint64_t> pick(1, largest);
    std::vector<std::uint64_t> factors(count);
    for (std::uint64_t& factor : factors) {
        factor = pick(random);
    }
    return factors;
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

// The product tree and the decimal digits against the schoolbook product and repeated
// division, over the sizes where the word packing, the schoolbook and the transform take
// turns.
TEST(BigCount, ProductOfManyFactorsMatchesThePlainOne) {
    struct TCase {
        const char* Name;
        std::size_t Count;
        std::uint64_t Largest;
    };
    const TCase cases[] = {
        {"no factor", 0, 1},
        {"one factor", 1, ~std::uint64_t{0}},
        {"two-way slots, within one word", 63, 2},
        {"two-way slots, past one word", 65, 2},
        {"small slots", 3000, 20},
        {"slots of any 32-bit size", 500, 0xFFFFFFFFu},
        {"whole words", 200, ~std::uint64_t{0}},
        {"the transform's sizes", 20000, 7},
        {"repeated small factors among large ones", 5000, 8000},
    };
    std::mt19937_64 random(2024);
    for (const TCase& c : cases) {
        const std::vector<std::uint64_t> factors = RandomFactors(c.Count, c.Largest, random);
        EXPECT_EQ(TBigCount::Product(factors).ToDecimal(), PlainProduct(factors).ToDecimal())
            << c.Name;
    }
    EXPECT_EQ(TBigCount::Product(std::vector<std::uint64_t>(10, 1000)).ToDecimal(),
              "1" + std::string(30, '0'));
    EXPECT_EQ(TBigCount::Product(std::vector<std::uint64_t>{5, 0, 7}), TBigCount());
}

// Products of two long numbers, balanced and lopsided, around the length where the
// transform takes over from the schoolbook, and a little past a power of two (480 words
// are about 1028 limbs), where the transform takes half the points and puts back what
// wraps round, the longer factor folded onto them when it alone is longer.
TEST(BigCount, LongProductsMatchTheSchoolbook) {
    std::mt19937_64 random(7);
    const auto number = [&](std::size_t words) {
        const std::vector<std::uint64_t> factors = RandomFactors(words, ~std::uint64_t{0}, random);
        return std::pair{TBigCount::Product(factors), PlainProduct(factors)};
    };
    // 22 random words make about 47 limbs of nine digits, 23 about 49: either side of it.
    for (const auto& [left, right] :
         {std::pair{1, 1}, std::pair{22, 22}, std::pair{23, 23}, std::pair{24, 300},
          std::pair{2, 2000}, std::pair{800, 900}, std::pair{480, 480}, std::pair{300, 658},
          std::pair{23, 960}}) {
        const auto [a, plainA] = number(static_cast<std::size_t>(left));
        const auto [b, plainB] = number(static_cast<std::size_t>(right));
        EXPECT_EQ((a * b).ToDecimal(), (plainA * plainB).ToDecimal()) << left << " x " << right;
        EXPECT_EQ(a * b, b * a);
        EXPECT_EQ((a * a).ToDecimal(), (plainA * plainA).ToDecimal()) << left << " squared";
    }
    EXPECT_EQ(TBigCount(12345) * TBigCount(), TBigCount());
}

TEST(BigCount, PowerIsTheRepeatedProduct) {
    for (const auto& [base, exponent] : {std::pair<std::uint64_t, std::uint64_t>{3, 1000},
                                         {2, 70000},
                                         {2, 64},
                                         {2, 63},
                                         {4095, 77},
                                         {~std::uint64_t{0}, 5},
                                         {10, 0},
                                         {1, 1000000},
                                         {0, 3}}) {
        EXPECT_EQ(TBigCount::Power(base, exponent).ToDecimal(),
                  PlainProduct(std::vector<std::uint64_t>(exponent, base)).ToDecimal())
            << base << "^" << exponent;
    }
}

namespace {

__extension__ using TUint128 = unsigned __int128;

// The decimal number `digits` modulo m, and base^exponent modulo m, m below 2^63: for
// numbers too long for the schoolbook product to check, every digit shows in the remainders.
std::uint64_t DecimalModulo(const std::string& digits, std::uint64_t m) {
    TUint128 rest = 0;
    for (const char digit : digits) {
        rest = (rest * 10 + static_cast<unsigned>(digit - '0')) % m;
    }
    return static_cast<std::uint64_t>(rest);
}

std::uint64_t PowerModulo(std::uint64_t base, std::uint64_t exponent, std::uint64_t m) {
    TUint128 result = 1;
    TUint128 square = base % m;
    for (; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            result = result * square % m;
        }
        square = square * square % m;
    }
    return static_cast<std::uint64_t>(result);
}

} // namespace

// Products as long as a kind of a million slots makes, whose transforms run to tens of
// thousands of points, against their remainders by primes none of the transforms uses.
TEST(BigCount, MillionFactorProductsLeaveTheirRemainders) {
    struct TCase {
        const char* Name;
        std::uint64_t Twos;
        std::uint64_t Threes;
        std::uint64_t Words; // factors of 2^64 - 59, a prime, packed one a word
    };
    const TCase cases[] = {
        {"a million two-way slots", 1000000, 0, 0},
        {"two-way and three-way slots", 400000, 300000, 0},
        {"many large slots", 0, 1, 20000},
    };
    constexpr std::uint64_t kLargePrime = 18446744073709551557u;
    for (const TCase& c : cases) {
        TBigCount::TProduct product;
        for (std::uint64_t i = 0; i < c.Twos; ++i) {
            product.Multiply(2);
        }
        for (std::uint64_t i = 0; i < c.Threes; ++i) {
            product.Multiply(3);
        }
        for (std::uint64_t i = 0; i < c.Words; ++i) {
            product.Multiply(kLargePrime);
        }
        const std::string digits = std::move(product).Result().ToDecimal();
        for (const std::uint64_t m : {1000000007ull, 4294967291ull, 2305843009213693951ull}) {
            const auto expected = static_cast<std::uint64_t>(
                static_cast<TUint128>(PowerModulo(2, c.Twos, m)) * PowerModulo(3, c.Threes, m) % m *
                PowerModulo(kLargePrime, c.Words, m) % m);
            EXPECT_EQ(DecimalModulo(digits, m), expected) << c.Name << " modulo " << m;
        }
    }
    EXPECT_EQ(TBigCount::Power(2, 1000000).ToDecimal().size(), 301030u);
}

TEST(BigCount, FitsInSixtyFourBitsUpToTheLastValue) {
    const std::uint64_t largest = ~std::uint64_t{0};
    EXPECT_EQ(TBigCount(largest).ToUint64(), largest);
    EXPECT_EQ(TBigCount(largest).ToDecimal(), "18446744073709551615");
    EXPECT_EQ(PowerOf(10, 19).ToUint64(), 10000000000000000000u);
    EXPECT_EQ(PowerOf(2, 64).ToUint64(), std::nullopt);
    EXPECT_EQ(PowerOf(10, 20).ToUint64(), std::nullopt);
    EXPECT_EQ(PowerOf(10, 27).ToUint64(), std::nullopt);
    EXPECT_EQ(TBigCount().ToUint64(), 0u);
}

namespace {

// Forty keys, the texts t0 to t19 twice over.
std::string ManyTextsTwice() {
    std::string slot = "Count=40\n";
    for (int key = 1; key <= 40; ++key) {
        slot += std::to_string(key) + "=t" + std::to_string(key % 20) + "\n";
    }
    return slot;
}

} // namespace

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
        {"many texts, each twice", ManyTextsTwice(), 4 * 20, 1, 4},
        {"many texts and a missing key", "Count=11\n1=a\n2=b\n3=c\n4=d\n5=e\n6=f\n7=g\n8=h\n9=a\n",
         4 * 9, 1, 4},
        {"a key repeated keeps its first text", "Count=2\n1=a\n2=b\n2=c\n1=b\n", 4 * 2, 2, 2},
        // A slot of a few lines is read in one walk, which finds its count among them.
        {"the count after the keys", "1=a\n2=b\nCount=2\n", 4 * 2, 2, 2},
        {"the count's key in another case", "cOUNT=2\n1=a\n2=b\n", 4 * 2, 2, 2},
        {"the first of two counts", "Count=1\nCount=2\n1=a\n2=b\n", 4, 2, 1},
        {"a blank before the \"=\" makes another key", "Count =2\n1=a\n2=b\n", 4, 2, 1},
        {"a count quoted, with blanks, in hex", "Count= \"$2\" \n1=a\n2=b\n", 4 * 2, 2, 2},
        {"texts trimmed of blanks and CRs", "Count=2\r\n1=a \r\n2= a\r\n", 4, 2, 1},
        {"lines without a key between", "Count=2\n; a note\n1=a\nplain\n\n2=b\n", 4 * 2, 2, 2},
        {"an empty text and a missing key", "Count=3\n1=\n2=b\n", 4 * 2, 2, 2},
        {"the lowest count reads its own key", "Count=-2147483648\n-2147483648=x\n1=y\n", 4 * 3, 2,
         3},
        {"eight lines", "Count=7\n1=a\n2=b\n3=c\n4=d\n5=e\n6=f\n7=a\n", 4 * 6, 1, 4},
        {"nine lines", "Count=8\n1=a\n2=b\n3=c\n4=d\n5=e\n6=f\n7=g\n8=h\n", 4 * 8, 1, 4},
        {"texts that differ in one byte",
         "Count=8\n1=abcdefghijklmnopq\n2=abcdefghXjklmnopq\n3=abcdefghijklmnopq\n4=abcdefghij\n"
         "5=abcdefghiX\n6=abcde\n7=abcdX\n8=aX\n",
         4 * 7, 1, 4},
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

// Slots read one after another go on from one section's lines to the next one's: sections
// without lines, with many, or with lines that are no keys before their own must not move
// the walk off the next slot's first line.
TEST(CountPhrases, EachSlotOfARunReadsItsOwnLines) {
    std::string manyLines = "Count=12\n";
    for (int key = 1; key <= 12; ++key) {
        manyLines += std::to_string(key) + "=" + std::to_string(key % 5) + "\n";
    }
    std::string notes;
    for (int i = 0; i < 2000; ++i) {
        notes += "; a note without a key\n";
    }
    const std::string text = "[1]\nCount=7\n[1.1]\n[1.2]\nCount=2\n1=a\n2=b\n[1.3]\n" + manyLines +
                             "[1.4]\n" + notes + "Count=3\n1=a\n2=b\n3=c\n[1.5]\nCount=2\n" +
                             "[1.6]\n" + notes + "[1.7]\nCount=2\n1=x\n2=x\n";
    // The empty text, 2 texts, 5, 3, the empty one, the empty one, 1.
    const TPhraseCount count = CountOf(text, 1);
    EXPECT_EQ(count.Phrases, TBigCount(2 * 5 * 3));
    EXPECT_EQ(count.SmallestSlot, 1);
    EXPECT_EQ(count.SmallestTexts, 1u);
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

// The figures of a high-precision reference (the chance as a ratio of gamma functions),
// across the sizes where the ways of reckoning change.
TEST(RepeatLikelyAfter, IsTheSmallestNumberOfPressesThatMoreLikelyRepeat) {
    const std::pair<TBigCount, const char*> cases[] = {
        {TBigCount(0), "0"},
        {TBigCount(1), "2"},
        {TBigCount(2), "3"},
        {TBigCount(365), "23"},
        {TBigCount(4095), "76"},
        {TBigCount(4096), "76"},
        {TBigCount(1000000), "1178"},
        {TBigCount((1u << 24) - 1), "4823"},
        {TBigCount(1u << 24), "4823"},
        {TBigCount((1u << 24) + 1), "4823"},
        {TBigCount(123456789), "13083"},
        {TBigCount(std::uint64_t{1} << 32), "77164"},
        {TBigCount(std::uint64_t{1} << 53), "111743589"},
        {PowerOf(2, 64), "5056937541"},
        {PowerOf(2, 100), "1325645834665746"},
        {PowerOf(10, 24), "1177410022516"},
        {PowerOf(10, 30), "1177410022515475"},
        {PowerOf(10, 35), "372329741105903414"},
        {TBigCount(7) * PowerOf(10, 35), "985091900679283544"},
        {TBigCount(72) * PowerOf(10, 34), "999065533389237308"},
        // From 10^18 presses on, four digits in exponent form.
        {PowerOf(10, 36), "1.177e+18"},
        {PowerOf(10, 100), "1.177e+50"},
    };
    for (const auto& [phrases, presses] : cases) {
        EXPECT_EQ(RepeatLikelyAfter(phrases), presses) << phrases.ToDecimal();
    }
}
