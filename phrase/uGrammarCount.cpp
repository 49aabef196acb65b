/*
 * Counts the different phrases a level-2 grammar can make, and the sum of their squared
 * probabilities, by following its choices through states (the tested marks that are set, and the
 * form in effect). TCounter starts at the root template in the grammar's start state. Expand
 * threads the outcomes of each reference into the next, and Choose settles one list in one state
 * by grouping its allowed alternatives and expanding their texts, keeping each (list, state)
 * result in FMemo and FResults. Going past a bound on states, memo points or steps throws
 * TTooComplex, which CountGrammar turns into an uncounted result.
 */
#include "uGrammarCount.h"

#include <cmath>
#include <functional>
#include <unordered_map>

namespace {

// Where a choice is made or ends: the marks set (of those tested) and the form in effect.
struct TState {
    TMarks Marks;
    // -1 means no form is in effect.
    std::int32_t Form = -1;
    friend bool operator==(const TState&, const TState&) = default;
};

std::size_t HashOf(const TState& state, std::uint32_t list) {
    // Mixes the form, the list shifted high, and each word of the marks by multiply-add, so a
    // state and its list hash together.
    std::size_t hash = std::hash<std::int64_t>()(state.Form) ^ (std::size_t{list} << 40);
    for (const std::uint64_t word : state.Marks.Words) {
        hash = hash * 0x9E3779B97F4A7C15ull + std::hash<std::uint64_t>()(word);
    }
    return hash;
}

struct TStateHash {
    // Uses list 0, so a state hashes as a point of list 0 would.
    std::size_t operator()(const TState& state) const { return HashOf(state, 0); }
};

struct TPoint {
    std::uint32_t List = 0;
    TState State;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointHash {
    std::size_t operator()(const TPoint& point) const { return HashOf(point.State, point.List); }
};

// The phrases that end in one state: how many, and the sum of their probabilities squared.
struct TOutcome {
    TState State;
    TBigCount Count;
    long double Squares = 0;
};

// Outcomes by their state, in the order first met.
class TOutcomes {
public:
    // Outcomes in the same state merge: counts add and squares add. Adding state S with count 2,
    // then S again with count 3, leaves one outcome of count 5 at S's first position.
    void Add(const TState& state, const TBigCount& count, long double squares) {
        const auto [at, added] = FIndex.emplace(state, FList.size());
        if (added) {
            FList.push_back({state, count, squares});
        } else {
            TOutcome& outcome = FList[at->second];
            outcome.Count.Add(count);
            outcome.Squares += squares;
        }
    }
    std::size_t Size() const { return FList.size(); }
    // Moves the list out; each TOutcomes in this file is taken once and then dropped.
    std::vector<TOutcome> Take() { return std::move(FList); }

private:
    std::vector<TOutcome> FList;
    std::unordered_map<TState, std::size_t, TStateHash> FIndex;
};

struct TTooComplex {};

class TCounter {
public:
    // The union of every list's tested marks; states keep only these, so a mark that no
    // alternative tests never splits one state into two.
    TCounter(const TGrammar& grammar, TGrammarReach* reach) : FGrammar(grammar), FReach(reach) {
        for (const TGrammar::TList& list : grammar.Lists()) {
            FTested.Add(list.Tested);
        }
    }

    std::vector<TOutcome> Run() {
        TState start;
        // The start state keeps only the tested start marks, like every later state, so that equal
        // states compare equal.
        start.Marks = FGrammar.StartMarks().Within(FTested);
        start.Form = FGrammar.StartForm();
        return Expand(FGrammar.Root(), start);
    }

private:
    // What a product of two counts costs, in steps: one while either fits in 64 bits, and
    // as many as the 32-bit pieces it multiplies beyond that, so that a base whose counts
    // grow to thousands of digits is bounded by the same budget.
    static std::uint64_t ProductCost(const TBigCount& a, const TBigCount& b) {
        // ToUint64 yields a value only when the count fits in 64 bits. Beyond that the cost is the
        // product of 32-bit pieces: two counts with Log2 of 128 cost 5 × 5 = 25 steps.
        if (a.ToUint64() || b.ToUint64()) {
            return 1;
        }
        return static_cast<std::uint64_t>((a.Log2() / 32 + 1) * (b.Log2() / 32 + 1));
    }

    void Step(std::uint64_t steps) {
        FSteps += steps;
        // All steps of one count add up here; past 2^22 the kind counts as too complex.
        if (FSteps > kMaxCountSteps) {
            throw TTooComplex{};
        }
    }

    // The phrases of a template's references in turn, from one state.
    std::vector<TOutcome> Expand(std::uint32_t text, const TState& from) {
        const TGrammar::TTemplate& made = FGrammar.Templates()[text];
        // Starts with one outcome, the empty phrase: the given state, count 1, probability 1.
        std::vector<TOutcome> current{{from, TBigCount(1), 1.0L}};
        for (std::uint32_t r = 0; r < made.Refs; ++r) {
            const TGrammar::TRef& ref = FGrammar.References()[made.Ref + r];
            TOutcomes next;
            for (const TOutcome& before : current) {
                TState in = before.State;
                // {name:form} switches the form only for this choice; the form from before is put
                // back at 365, while the marks set inside carry over.
                if (ref.Form >= 0) {
                    in.Form = ref.Form;
                }
                // Choose hands back an index and not a reference, because it recurses and can grow
                // FResults while it runs.
                const std::size_t result = Choose(ref.List, in);
                for (const TOutcome& after : FResults[result]) {
                    Step(ProductCost(before.Count, after.Count));
                    TState out = after.State;
                    if (ref.Form >= 0) {
                        out.Form = before.State.Form; // {name:form} ends its switches
                    }
                    // Choices in sequence are independent, so both the counts and the squared
                    // probabilities multiply.
                    next.Add(out, Product(before.Count, after.Count),
                             before.Squares * after.Squares);
                }
                // Checked after each earlier outcome is expanded, so a blow-up stops as soon as it
                // passes the bound.
                if (next.Size() > kMaxCountStates) {
                    throw TTooComplex{};
                }
            }
            current = next.Take();
        }
        return current;
    }

    // One choice of a list in a state: its outcomes, made once and kept.
    std::size_t Choose(std::uint32_t listIndex, const TState& state) {
        const TPoint point{listIndex, state};
        // A list met again in the same state reuses its outcomes without expanding them again.
        if (const auto found = FMemo.find(point); found != FMemo.end()) {
            return found->second;
        }
        if (FMemo.size() >= kMaxCountPoints) {
            throw TTooComplex{};
        }
        const TGrammar::TList& list = FGrammar.Lists()[listIndex];
        const auto& alternatives = FGrammar.Alternatives();
        // Each (list, state) point is recorded once, on its first visit; later visits return from
        // the memo above.
        if (FReach != nullptr) {
            FReach->Forms.push_back({listIndex, state.Form});
        }
        // The allowed alternatives in groups of the same text, marks left and form.
        struct TGroup {
            std::uint32_t Text;
            TState After;
            std::uint64_t Weight;
        };
        std::vector<TGroup> groups;
        // Reuses TPoint with the text in place of the list, so groups are keyed by text and state
        // after.
        std::unordered_map<TPoint, std::size_t, TPointHash> groupIndex;
        std::uint64_t total = 0;
        for (std::uint32_t a = list.First; a < list.First + list.Count; ++a) {
            const TGrammar::TAlternative& alternative = alternatives[a];
            // An alternative is allowed only if every mark it needs is set and no mark it forbids
            // is.
            if (!state.Marks.HasAll(alternative.Needs) ||
                !state.Marks.HasNone(alternative.Forbids)) {
                continue;
            }
            // The total covers only the allowed alternatives, so chances are shares of what can be
            // picked: allowed weights 1, 1 and 2 give the weight-2 alternative a chance of 0.5.
            total += alternative.Weight;
            TState after = state;
            after.Marks.Add(alternative.Sets.Within(FTested));
            if (alternative.Switch >= 0) {
                after.Form = alternative.Switch;
            }
            // The text is picked by the form in effect before this alternative's switch.
            const std::uint32_t text = FGrammar.TextOf(alternative, list, state.Form);
            // Alternatives with the same text and the same state after merge their weights, so
            // they count as one phrase.
            const auto [at, added] = groupIndex.emplace(TPoint{text, after}, groups.size());
            if (added) {
                groups.push_back({text, after, alternative.Weight});
            } else {
                groups[at->second].Weight += alternative.Weight;
            }
        }
        // One step for each alternative the list holds, allowed or not.
        Step(list.Count);
        std::vector<TOutcome> outcomes;
        // With nothing allowed, the choice is reported in reach and passes through as one outcome
        // in the unchanged state, so the phrase goes on.
        if (groups.empty()) {
            if (FReach != nullptr) {
                FReach->Empty.push_back({listIndex, state.Marks});
            }
            outcomes.push_back({state, TBigCount(1), 1.0L});
        } else {
            TOutcomes merged;
            for (const TGroup& group : groups) {
                const long double chance =
                    static_cast<long double>(group.Weight) / static_cast<long double>(total);
                for (TOutcome& outcome : Expand(group.Text, group.After)) {
                    // The group's chance, squared, scales the squared probabilities of every
                    // phrase that follows it.
                    merged.Add(outcome.State, outcome.Count, chance * chance * outcome.Squares);
                }
                if (merged.Size() > kMaxCountStates) {
                    throw TTooComplex{};
                }
            }
            outcomes = merged.Take();
        }
        FResults.push_back(std::move(outcomes));
        // Stored only once complete, at the index just pushed.
        FMemo.emplace(point, FResults.size() - 1);
        return FResults.size() - 1;
    }

    const TGrammar& FGrammar;
    TGrammarReach* FReach;
    // The marks some alternative tests: the others make no difference to what follows.
    TMarks FTested;
    // Maps each (list, state) point to its outcomes' index in FResults.
    std::unordered_map<TPoint, std::size_t, TPointHash> FMemo;
    std::vector<std::vector<TOutcome>> FResults;
    std::uint64_t FSteps = 0;
};

} // namespace

namespace {

// a times b, both beyond 64 bits: nine decimal digits of b at a time, from the highest.
TBigCount ProductOfLarge(const TBigCount& a, const TBigCount& b) {
    const std::string digits = b.ToDecimal();
    TBigCount product;
    std::size_t from = 0;
    // The first chunk takes the leftover digits, so the rest are nine each: 20 digits are read as
    // 2, 9 and 9. Nine digits stay below 2^32.
    std::size_t take = digits.size() % 9 == 0 ? 9 : digits.size() % 9;
    while (from < digits.size()) {
        // Horner's rule: the product so far is shifted by 10^9, then a times the next chunk is
        // added.
        product.Multiply(1000000000u);
        TBigCount part = a;
        part.Multiply(static_cast<std::uint32_t>(std::stoul(digits.substr(from, take))));
        product.Add(part);
        from += take;
        take = 9;
    }
    return product;
}

} // namespace

// Three cases: both counts large, one large, or both within 64 bits.
TBigCount Product(const TBigCount& a, const TBigCount& b) {
    const std::optional<std::uint64_t> x = a.ToUint64();
    const std::optional<std::uint64_t> y = b.ToUint64();
    if (!x && !y) {
        return ProductOfLarge(a, b);
    }
    if (!x || !y) {
        // A large count by one of 64 bits: by its two halves.
        TBigCount product = x ? b : a;
        const std::uint64_t small = x ? *x : *y;
        TBigCount low = product;
        low.Multiply(static_cast<std::uint32_t>(small));
        product.Multiply(static_cast<std::uint32_t>(small >> 32));
        product.Multiply(0x10000u);
        product.Multiply(0x10000u);
        product.Add(low);
        return product;
    }
    // The 128-bit product from 32-bit halves.
    const std::uint64_t xl = *x & 0xFFFFFFFFu, xh = *x >> 32;
    const std::uint64_t yl = *y & 0xFFFFFFFFu, yh = *y >> 32;
    const std::uint64_t ll = xl * yl, lh = xl * yh, hl = xh * yl, hh = xh * yh;
    // Sums the carries at bits 32 to 63; three terms each below 2^32 cannot overflow 64 bits.
    const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    const std::uint64_t low = (middle << 32) | (ll & 0xFFFFFFFFu);
    const std::uint64_t high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    if (high == 0) {
        return TBigCount(low);
    }
    TBigCount product(high);
    // Four factors of 2^16 shift the high word up by 64 bits before the low word is added.
    for (int i = 0; i < 4; ++i) {
        product.Multiply(0x10000u);
    }
    product.Add(TBigCount(low));
    return product;
}

// On TTooComplex, counts are reset and Number is kMaxCountStates whichever bound was hit; Line
// stays 0 for the caller to set.
TGrammarCount CountGrammar(const TGrammar& grammar, TGrammarReach* reach) {
    TGrammarCount count;
    try {
        TCounter counter(grammar, reach);
        for (const TOutcome& outcome : counter.Run()) {
            count.Phrases.Add(outcome.Count);
            count.SumOfSquares += outcome.Squares;
        }
        count.Counted = true;
    } catch (const TTooComplex&) {
        count.Phrases = TBigCount();
        count.SumOfSquares = 0;
        count.Problem.Code = TFindingCode::TooComplex;
        count.Problem.Kind = grammar.Kind();
        count.Problem.Number = static_cast<std::int64_t>(kMaxCountStates);
    }
    return count;
}

std::string RepeatLikelyAfter(const TBigCount& phrases, long double sumOfSquares) {
    const std::optional<std::uint64_t> small = phrases.ToUint64();
    // Past 64 bits, 2 raised to Log2 stands in for the count, which is close enough for the
    // equal-chance test below.
    const long double count = small ? static_cast<long double>(*small)
                                    : std::exp2l(static_cast<long double>(phrases.Log2()));
    // Equal chances give sumOfSquares × count = 1 (four phrases at 1/4 each: 4 × 1/16 × 4 = 1);
    // then the exact count is used.
    if (sumOfSquares <= 0 || std::fabs(sumOfSquares * count - 1) < 1e-9L) {
        return RepeatLikelyAfter(phrases);
    }
    const long double equal = 1 / sumOfSquares;
    // Below 9e18 the rounded value fits in 64 bits: a sum of squares of 0.3 gives 3.33, rounded to
    // 3.
    if (equal < 9.0e18L) {
        return RepeatLikelyAfter(TBigCount(static_cast<std::uint64_t>(std::llroundl(equal))));
    }
    // Its top 62 bits, then doubled as often as the rest.
    int exponent = 0;
    // frexp gives a mantissa in [0.5, 1); scaled by 2^62 it fits in 64 bits, and the remaining
    // exponent is then applied at most 16 bits at a time. For 2^70: mantissa 0.5 and exponent 71
    // give 2^61, then times 2^9.
    const long double mantissa = std::frexp(equal, &exponent);
    TBigCount scaled(static_cast<std::uint64_t>(std::ldexp(mantissa, 62)));
    for (int shift = exponent - 62; shift > 0; shift -= 16) {
        scaled.Multiply(1u << std::min(shift, 16));
    }
    return RepeatLikelyAfter(scaled);
}
