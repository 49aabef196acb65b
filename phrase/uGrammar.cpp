/*
 * Draws random phrases from a compiled grammar and writes each straight into an output buffer. A
 * template's literal pieces alternate with references to lists; each reference picks one
 * alternative of its list, whose text is expanded in turn. Finish must run after the tables are
 * filled or the texts converted. It builds one picker for every list that is not Limited and
 * computes FMaxLength; Limited lists get pickers lazily in FCache, one for each distinct set of
 * tested marks. Choose and Expand recurse into each other, passing along the current form and the
 * marks set so far.
 */
#include "uGrammar.h"

#include "uGrammarLimits.h"

#include <algorithm>
#include <limits>

namespace {

// Limited lists keep at most this many pickers each, and all of them together at most this
// many entries; past that a choice sums its allowed alternatives afresh, which is slower
// but takes no memory.
constexpr std::size_t kCachedPickersPerList = 64;
constexpr std::size_t kCachedEntries = std::size_t{1} << 22;

// Weight and length sums stop at 2^62; Finish marks lengths not yet computed with a value above
// this, so a real length can never look unmeasured.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;

std::uint64_t SaturatedSum(std::uint64_t a, std::uint64_t b) {
    // Both arguments are at most kSaturated at every call here, so a + b stays below 2^63 and
    // cannot wrap before min clamps it.
    return std::min(a + b, kSaturated);
}

} // namespace

const TGrammarFinding* TGrammar::Refusal() const {
    // Returns the first refusing finding in FFindings order, or null when none refuses.
    for (const TGrammarFinding& finding : FFindings) {
        if (FindingRefuses(finding.Code)) {
            return &finding;
        }
    }
    return nullptr;
}

TGrammar::TPicker TGrammar::MakePicker(const TList& list, const TMarks* marks) const {
    TPicker picker;
    // A picker's slice starts at the current end of the shared FPickAlts and FPickSums, so it only
    // makes sense against those vectors; Finish clears them before rebuilding every picker.
    picker.First = static_cast<std::uint32_t>(FPickAlts.size());
    std::uint32_t sum = 0;
    bool uniform = true;
    std::uint32_t weight = 0;
    for (std::uint32_t i = list.First; i < list.First + list.Count; ++i) {
        const TAlternative& alternative = FAlternatives[i];
        // With marks, an alternative is left out when one of its needed marks is missing or one of
        // its forbidden marks is present.
        if (marks != nullptr &&
            !(marks->HasAll(alternative.Needs) && marks->HasNone(alternative.Forbids))) {
            continue;
        }
        if (picker.Count == 0) {
            weight = alternative.Weight;
        }
        // uniform holds while every kept weight equals the first kept one: weights 3, 3, 3 give
        // Uniform 3 and a Step that divides by 3.
        uniform = uniform && alternative.Weight == weight;
        // Below kMaxWeightSum, a build's limit: no overflow.
        sum += alternative.Weight;
        FPickAlts.push_back(i);
        FPickSums.push_back(sum);
        ++picker.Count;
    }
    // An empty picker keeps its default divisors; Pick never uses them because it returns kNone on
    // a Count of 0.
    if (picker.Count > 0) {
        picker.Total = TFastDivisor(sum);
        if (uniform) {
            picker.Uniform = weight;
            picker.Step = TFastDivisor(weight);
        }
    }
    return picker;
}

std::uint32_t TGrammar::Pick(const TPicker& picker, std::uint32_t draw) const {
    if (picker.Count == 0) {
        return kNone;
    }
    // t lies in 0..Total-1: weights 2, 5, 3 give running sums 2, 7, 10, and a draw of 13 gives t
    // 3, which upper_bound places at the second alternative since 2 <= 3 < 7.
    const std::uint32_t t = picker.Total.Remainder(draw);
    if (picker.Uniform != 0) {
        // With equal weights w the slot is t / w: weights 4, 4, 4 and t 9 give slot 2 with no
        // search.
        return FPickAlts[picker.First + picker.Step.Quotient(t)];
    }
    // The first alternative whose running sum exceeds t.
    const auto sums = FPickSums.begin() + picker.First;
    const auto found = std::upper_bound(sums, sums + picker.Count, t);
    return FPickAlts[picker.First + static_cast<std::uint32_t>(found - sums)];
}

std::uint32_t TGrammar::PickLimited(std::uint32_t listIndex, const TMarks& marks,
                                    std::uint32_t draw) const {
    const TList& list = FLists[listIndex];
    // Only the marks the list tests tell its states apart.
    const TMarks key = marks.Within(list.Tested);
    std::vector<TCachedPicker>& cache = FCache[listIndex];
    for (const TCachedPicker& cached : cache) {
        if (cached.Key == key) {
            return Pick(cached.Picker, draw);
        }
    }
    // A new picker is cached only while the list has fewer than kCachedPickersPerList and the
    // shared tables stay within kCachedEntries; otherwise the weights are summed again for this
    // draw alone and FCache is left as it is.
    if (cache.size() < kCachedPickersPerList && FPickAlts.size() + list.Count <= kCachedEntries) {
        cache.push_back({key, MakePicker(list, &key)});
        return Pick(cache.back().Picker, draw);
    }
    std::uint64_t total = 0;
    for (std::uint32_t i = list.First; i < list.First + list.Count; ++i) {
        const TAlternative& alternative = FAlternatives[i];
        if (key.HasAll(alternative.Needs) && key.HasNone(alternative.Forbids)) {
            total += alternative.Weight;
        }
    }
    if (total == 0) {
        return kNone;
    }
    // The same pick as Pick's running sums, done in 64 bits: allowed weights 1 and 4 with a draw
    // of 7 give t 2, which passes the first alternative (sum 1) and stops at the second (sum 5).
    const std::uint64_t t = draw % total;
    std::uint64_t sum = 0;
    for (std::uint32_t i = list.First; i < list.First + list.Count; ++i) {
        const TAlternative& alternative = FAlternatives[i];
        if (key.HasAll(alternative.Needs) && key.HasNone(alternative.Forbids)) {
            sum += alternative.Weight;
            if (sum > t) {
                return i;
            }
        }
    }
    return kNone; // not reached: the sums reach total
}

char* TGrammar::Choose(std::uint32_t listIndex, std::int32_t& form, TMarks& marks,
                       TRandomSource& random, char* out) const {
    // The draw is taken before it is known whether anything is allowed, so even a choice that
    // writes nothing uses up a random number.
    const auto draw = static_cast<std::uint32_t>(random.DrawRandom());
    const TList& list = FLists[listIndex];
    const std::uint32_t picked =
        list.Limited ? PickLimited(listIndex, marks, draw) : Pick(FPickers[list.Picker], draw);
    // With nothing allowed, nothing is written and the marks and form stay as they were.
    if (picked == kNone) {
        return out;
    }
    const TAlternative& alternative = FAlternatives[picked];
    // Marks are added before the text expands, so references inside it already see them; the text
    // is chosen by the form in force before any Switch.
    marks.Add(alternative.Sets);
    const std::uint32_t text = TextOf(alternative, list, form);
    if (alternative.Switch >= 0) {
        // form belongs to the caller, so a Switch also holds for the caller's later references,
        // unless a {name:form} copy lies in between.
        form = alternative.Switch;
    }
    return Expand(text, form, marks, random, out);
}

char* TGrammar::Expand(std::uint32_t text, std::int32_t& form, TMarks& marks, TRandomSource& random,
                       char* out) const {
    const TTemplate& made = FTemplates[text];
    out = Put(made.Lit, out);
    for (std::uint32_t i = 0; i < made.Refs; ++i) {
        const TRef& ref = FRefs[made.Ref + i];
        if (ref.Form < 0) {
            out = Choose(ref.List, form, marks, random, out);
        } else {
            // A switch inside {name:form} ends with it.
            std::int32_t inner = ref.Form;
            out = Choose(ref.List, inner, marks, random, out);
        }
        out = Put(made.Lit + 1 + i, out);
    }
    return out;
}

char* TGrammar::WritePhrase(TRandomSource& random, char* out) const {
    // The copies give every phrase the same start form and marks.
    std::int32_t form = FStartForm;
    TMarks marks = FStartMarks;
    return Expand(FRoot, form, marks, random, out);
}

void TGrammar::ConvertTexts(std::string (*convert)(std::string_view)) {
    std::string bytes;
    // The old bytes are swapped out so FBytes can be rebuilt from empty while the pieces are still
    // read from the old copy; the slack Finish appended goes with it.
    bytes.swap(FBytes);
    for (TPiece& piece : FLits) {
        const std::string converted =
            convert(std::string_view(bytes.data() + piece.Offset, piece.Length));
        piece = {static_cast<std::uint32_t>(FBytes.size()),
                 static_cast<std::uint32_t>(converted.size())};
        FBytes += converted;
    }
    // Finish appends the slack again and recomputes FMaxLength from the new piece lengths.
    Finish();
}

void TGrammar::Finish() {
    FBytes.append(kWriteSlack, '\0');
    // Every cached picker points into FPickAlts, so the cache is emptied along with it, leaving
    // one empty vector for each list.
    FCache.assign(FLists.size(), {});
    FPickAlts.clear();
    FPickSums.clear();
    FPickers.clear();
    for (TList& list : FLists) {
        if (!list.Limited) {
            list.Picker = static_cast<std::uint32_t>(FPickers.size());
            FPickers.push_back(MakePicker(list, nullptr));
        }
    }
    // The longest phrase: of each list, the longest text with the longest of everything it
    // refers to. The build has made sure that no list reaches itself and that references
    // nest no deeper than kMaxNesting, so the recursion is shallow.
    std::vector<std::uint64_t> longest(FLists.size(), kSaturated + 1);
    const auto ofTemplate = [&](const auto& self, std::uint32_t text) -> std::uint64_t {
        const TTemplate& made = FTemplates[text];
        std::uint64_t length = 0;
        // i runs up to Refs inclusive to count all Refs + 1 literal pieces.
        for (std::uint32_t i = 0; i <= made.Refs; ++i) {
            length = SaturatedSum(length, FLits[made.Lit + i].Length);
        }
        for (std::uint32_t i = 0; i < made.Refs; ++i) {
            const std::uint32_t target = FRefs[made.Ref + i].List;
            // Each list is measured once and reused by every later reference to it, as the longest
            // of all its alternatives' texts; marks are ignored, so the value bounds every phrase.
            if (longest[target] > kSaturated) {
                std::uint64_t most = 0;
                const TList& list = FLists[target];
                for (std::uint32_t a = list.First; a < list.First + list.Count; ++a) {
                    const TAlternative& alternative = FAlternatives[a];
                    for (std::uint32_t t = 0; t < alternative.Texts; ++t) {
                        most = std::max(most, self(self, FAltTexts[alternative.Text + t]));
                    }
                }
                longest[target] = most;
            }
            length = SaturatedSum(length, longest[target]);
        }
        return length;
    };
    const std::uint64_t length = FTemplates.empty() ? 0 : ofTemplate(ofTemplate, FRoot);
    // The 64-bit length is capped at half the largest size_t before narrowing, so a saturated
    // length converts without wrapping even where size_t is 32 bits.
    FMaxLength = static_cast<std::size_t>(
        std::min<std::uint64_t>(length, std::numeric_limits<std::size_t>::max() / 2));
}
