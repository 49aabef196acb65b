#pragma once

#include "uPhrases.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// An unsigned whole number of any size: the phrases a kind can make pass 64 bits as soon
// as it has a dozen large slots, and a figure that wraps or rounds is no figure. A kind of
// a million slots makes a number of a million bits, so everything here costs about as
// much as reading the number, not its square.
class TBigCount {
public:
    TBigCount() = default;
    explicit TBigCount(std::uint64_t value);

    // The product of all the factors (1 for none): a small factor that repeats raised to
    // its number by squaring, the others packed into machine words, then all multiplied
    // pairwise, level by level, so that every multiplication meets two numbers of about
    // the same size.
    static TBigCount Product(std::span<const std::uint64_t> factors);
    // The same product, its factors given one at a time, so that a million of them need
    // not be set out first.
    class TProduct {
    public:
        TProduct();
        void Multiply(std::uint64_t factor);
        // The product of the factors given (1 for none); once.
        TBigCount Result() &&;

    private:
        // By factor below the size from which factors are packed, how often it came.
        std::vector<std::uint64_t> FRepeats;
        std::vector<TBigCount> FLevel;
        std::uint64_t FWord = 1;
        bool FZero = false;
    };
    // base^exponent, by squaring.
    static TBigCount Power(std::uint64_t base, std::uint64_t exponent);

    void Multiply(std::uint32_t factor);
    void Add(const TBigCount& other);
    // Schoolbook for short numbers, a number-theoretic transform for long ones.
    friend TBigCount operator*(const TBigCount& a, const TBigCount& b);

    // The value when it fits in 64 bits.
    std::optional<std::uint64_t> ToUint64() const;
    // All its decimal digits.
    std::string ToDecimal() const;
    // Its binary logarithm (close enough for figures of a few digits); -infinity for 0.
    double Log2() const;

    friend bool operator==(const TBigCount&, const TBigCount&) = default;
    friend std::strong_ordering operator<=>(const TBigCount& a, const TBigCount& b);

private:
    // Base 10^9, lowest first, with no zero at the top (0 has none at all): the decimal
    // digits are the limbs written out, with no division of a long number.
    std::vector<std::uint32_t> FLimbs;
};

// What a kind's plan can make.
struct TPhraseCount {
    // The number of different phrases: the product, over the slots a press reads, of the
    // number of different texts each slot can add. A slot's repeated texts count once, and
    // so does the empty text of its missing keys; a kind without slots makes one phrase,
    // the empty one. Phrases joined alike from different texts ("ab" + "c", "a" + "bc")
    // count as two.
    TBigCount Phrases{1};
    // The slot (its number s) with the fewest different texts, the first of them on a
    // tie; 0 when the kind has no slot. It bounds the kind's variety.
    std::int32_t SmallestSlot = 0;
    std::uint64_t SmallestTexts = 0;
};

// Counts the phrases of a plan made with its texts (PlanKind).
TPhraseCount CountPhrases(const TKindPlan& plan);

// A kind counted as its slots are read, without a plan: its slot count as read (S) and its
// phrases, the figures CountPhrases gives of its plan.
struct TKindPhraseCount {
    std::int32_t SlotCount = 0;
    TPhraseCount Phrases;
};
TKindPhraseCount CountKindPhrases(TCoolIni& base, const TSectionNumbers& numbers,
                                  std::int32_t kind);

// The number of presses m after which a repeat is more likely than not, with every one of
// `phrases` equally likely: the smallest m whose chance of m different phrases is below
// one half (about 1.1774 times the square root of phrases). In decimal, exact, while m is
// below 10^18; from there on with four significant digits in exponent form ("1.177e+40"),
// which also reads as a JSON number. "0" for no phrases.
std::string RepeatLikelyAfter(const TBigCount& phrases);
