#pragma once

#include "uGrammar.h"
#include "uPhraseCount.h"

#include <cstdint>
#include <string>
#include <vector>

// What a level-2 kind can make, and how likely each of it is.
struct TGrammarCount {
    // False when the kind has too many states to count within the bounds below; Problem
    // then says so (TooComplex).
    bool Counted = false;
    // The different phrases: the different sequences of picked texts a press can make.
    // Alternatives of one choice that give the same text and leave the same marks (of those
    // some alternative tests) and the same form count once.
    TBigCount Phrases;
    // The sum over those phrases of their probability squared: the chance that two presses
    // make the same phrase.
    long double SumOfSquares = 0;
    TGrammarFinding Problem;
};

// What the counting met on its way, for check: the lists met with no alternative allowed
// (in which marks, of those the kind's lists test), and the forms each list is met in.
struct TGrammarReach {
    struct TEmpty {
        std::uint32_t List = 0;
        TMarks Marks;
    };
    struct TFormMet {
        std::uint32_t List = 0;
        std::int32_t Form = -1;
    };
    std::vector<TEmpty> Empty;
    std::vector<TFormMet> Forms;
};

// The most states one choice may end in, the most (list, state) pairs, and the most steps,
// before a kind counts as too complex.
inline constexpr std::size_t kMaxCountStates = 4096;
inline constexpr std::size_t kMaxCountPoints = 65536;
inline constexpr std::uint64_t kMaxCountSteps = std::uint64_t{1} << 22;

// Counts a grammar that was not refused, over the states (marks set, form in effect) its
// choices can be reached in. Fills reach when given.
TGrammarCount CountGrammar(const TGrammar& grammar, TGrammarReach* reach = nullptr);

// a times b, from TBigCount's own operations.
TBigCount Product(const TBigCount& a, const TBigCount& b);

// The presses after which a repeat is more likely than not, from the chance of a repeat
// between two presses (sumOfSquares): RepeatLikelyAfter of the number of equally likely
// phrases that have that chance, 1 / sumOfSquares, which for equally likely phrases is
// phrases itself.
std::string RepeatLikelyAfter(const TBigCount& phrases, long double sumOfSquares);
