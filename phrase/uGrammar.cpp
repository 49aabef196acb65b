#include "uGrammar.h"

#include "uGrammarLimits.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// Limited lists keep at most this many pickers each, and all of them together at most this
// many entries; past that a choice sums its allowed alternatives afresh, which is slower
// but takes no memory.
constexpr std::size_t kCachedPickersPerList = 64;
constexpr std::size_t kCachedEntries = std::size_t{1} << 22;

constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;

std::uint64_t SaturatedSum(std::uint64_t a, std::uint64_t b) {
    return std::min(a + b, kSaturated);
}

} // namespace

const TGrammarFinding* TGrammar::Refusal() const {
    for (const TGrammarFinding& finding : FFindings) {
        if (FindingRefuses(finding.Code)) {
            return &finding;
        }
    }
    return nullptr;
}

TGrammar::TPicker TGrammar::MakePicker(const TList& list, const TMarks* marks) const {
    TPicker picker;
    picker.First = static_cast<std::uint32_t>(FPickAlts.size());
    std::uint32_t sum = 0;
    bool uniform = true;
    std::uint32_t weight = 0;
    for (std::uint32_t i = list.First; i < list.First + list.Count; ++i) {
        const TAlternative& alternative = FAlternatives[i];
        if (marks != nullptr &&
            !(marks->HasAll(alternative.Needs) && marks->HasNone(alternative.Forbids))) {
            continue;
        }
        if (picker.Count == 0) {
            weight = alternative.Weight;
        }
        uniform = uniform && alternative.Weight == weight;
        // Below kMaxWeightSum, a build's limit: no overflow.
        sum += alternative.Weight;
        FPickAlts.push_back(i);
        FPickSums.push_back(sum);
        ++picker.Count;
    }
    if (picker.Count > 0) {
        picker.Total = TFastDivisor(sum);
        if (uniform) {
            picker.Uniform = weight;
            picker.Step = TFastDivisor(weight);
        }
    }
    return picker;
}

std::uint32_t TGrammar::PickLimited(std::uint32_t listIndex, const TMarks& marks,
                                    std::uint32_t draw) const {
    const TList& list = FLists[listIndex];
    // Only the marks the list tests tell its states apart.
    const TMarks key = marks.Within(list.Tested);
    if (list.TestedCount <= kDenseTested) {
        // The state as a number, bit j the list's tested mark j: a table lookup, with no
        // branch on which state it is.
        std::uint32_t state = 0;
        for (std::uint32_t j = 0; j < list.TestedCount; ++j) {
            const std::uint32_t mark = FTestedMarks[list.TestedFirst + j];
            state |= static_cast<std::uint32_t>((marks.Words[mark / 64] >> (mark % 64)) & 1u) << j;
        }
        std::uint32_t& made = FStateTables[list.StateTable + state];
        if (made == kNone && FPickAlts.size() + list.Count <= kCachedEntries) {
            made = static_cast<std::uint32_t>(FStatePickers.size());
            FStatePickers.push_back(MakePicker(list, &key));
        }
        if (made != kNone) {
            const TPicker& picker = FStatePickers[made];
            return picker.Count == 0 ? kNone : FPickAlts[picker.First + PickEntry(picker, draw)];
        }
    }
    const TPicker* picker = nullptr;
    if (list.TestedCount > kDenseTested) {
        std::vector<TCachedPicker>& cache = FCache[listIndex];
        for (const TCachedPicker& cached : cache) {
            if (cached.Key == key) {
                picker = &cached.Picker;
                break;
            }
        }
        if (picker == nullptr && cache.size() < kCachedPickersPerList &&
            FPickAlts.size() + list.Count <= kCachedEntries) {
            cache.push_back({key, MakePicker(list, &key)});
            picker = &cache.back().Picker;
        }
    }
    if (picker != nullptr) {
        return picker->Count == 0 ? kNone : FPickAlts[picker->First + PickEntry(*picker, draw)];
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

char* TGrammar::Expand(std::uint32_t text, std::int32_t& form, TMarks& marks, TRandomSource& random,
                       char* out) const {
    const TTemplate& made = FTemplates[text];
    out = Put(made.Lit, out);
    for (std::uint32_t i = 0; i < made.Refs; ++i) {
        const TRef& ref = FRefs[made.Ref + i];
        // A switch inside {name:form} ends with it.
        std::int32_t inner = ref.Form;
        std::int32_t& current = ref.Form < 0 ? form : inner;
        // The choice, here rather than in a function of its own: a choice whose text refers
        // to nothing then costs no call.
        const auto draw = static_cast<std::uint32_t>(random.DrawRandom());
        const THotList& list = FHotLists[ref.List];
        std::uint32_t picked = kNone;
        if (list.Limited == 0) {
            if (list.Picker.Count != 0) {
                picked = list.First + PickEntry(list.Picker, draw);
            }
        } else {
            picked = PickLimited(ref.List, marks, draw);
        }
        if (picked != kNone) {
            const THotAlternative& alternative = FHotAlternatives[picked];
            // Without a branch: whether an alternative sets marks comes and goes from draw
            // to draw.
            if (FWideMarks) {
                marks.Add(FAlternatives[picked].Sets);
            } else if (FAnyMarks) {
                marks.Words[0] |= alternative.Sets;
            }
            if (alternative.Plain.Length != kRefers) {
                out = Put(alternative.Plain, out);
                if (alternative.Switch >= 0) {
                    current = alternative.Switch;
                }
            } else {
                // The text in the form the choice is reached in; then the switch, for its
                // references and what follows.
                const std::uint32_t slot =
                    alternative.Text +
                    (alternative.Texts > 1 ? FFormSlots[list.FormSlots + current + 1] : 0u);
                if (alternative.Switch >= 0) {
                    current = alternative.Switch;
                }
                const TPiece plain = FAltPlain[slot];
                out = plain.Length != kRefers
                          ? Put(plain, out)
                          : Expand(FAltTexts[slot], current, marks, random, out);
            }
        }
        // Templates such as "{a}{b}" hold empty literals between their references.
        if (const TPiece literal = FLits[made.Lit + 1 + i]; literal.Length != 0) {
            out = Put(literal, out);
        }
    }
    return out;
}

char* TGrammar::WritePhrase(TRandomSource& random, char* out) const {
    std::int32_t form = FStartForm;
    TMarks marks = FStartMarks;
    return Expand(FRoot, form, marks, random, out);
}

void TGrammar::ConvertTexts(std::string (*convert)(std::string_view)) {
    std::string bytes;
    bytes.swap(FBytes);
    for (TPiece& piece : FLits) {
        const std::string converted =
            convert(std::string_view(bytes.data() + piece.Offset, piece.Length));
        piece = {static_cast<std::uint32_t>(FBytes.size()),
                 static_cast<std::uint32_t>(converted.size())};
        FBytes += converted;
    }
    Finish();
}

void TGrammar::Finish() {
    FBytes.append(kWriteSlack, '\0');
    FAltPlain.clear();
    for (const std::uint32_t text : FAltTexts) {
        const TTemplate& made = FTemplates[text];
        FAltPlain.push_back(made.Refs == 0 ? FLits[made.Lit] : TPiece{0, kRefers});
    }
    FWideMarks = FMarkNames.size() > 64;
    FAnyMarks = !FMarkNames.empty();
    FCache.assign(FLists.size(), {});
    FTestedMarks.clear();
    FStateTables.clear();
    FStatePickers.clear();
    for (TList& list : FLists) {
        list.TestedFirst = static_cast<std::uint32_t>(FTestedMarks.size());
        list.TestedCount = 0;
        for (std::size_t word = 0; word < list.Tested.Words.size(); ++word) {
            for (std::uint64_t bits = list.Tested.Words[word]; bits != 0; bits &= bits - 1) {
                FTestedMarks.push_back(static_cast<std::uint16_t>(
                    64 * word + static_cast<std::size_t>(std::countr_zero(bits))));
                ++list.TestedCount;
            }
        }
        list.StateTable = static_cast<std::uint32_t>(FStateTables.size());
        if (list.Limited && list.TestedCount <= kDenseTested) {
            FStateTables.resize(FStateTables.size() + (std::size_t{1} << list.TestedCount), kNone);
        }
    }
    FPickAlts.clear();
    FPickSums.clear();
    FPickers.clear();
    for (TList& list : FLists) {
        if (!list.Limited) {
            list.Picker = static_cast<std::uint32_t>(FPickers.size());
            FPickers.push_back(MakePicker(list, nullptr));
        }
    }
    FHotLists.clear();
    for (const TList& list : FLists) {
        THotList hot;
        hot.First = list.First;
        hot.FormSlots = list.FormSlots;
        hot.Limited = list.Limited ? 1 : 0;
        if (!list.Limited) {
            hot.Picker = FPickers[list.Picker];
        }
        FHotLists.push_back(hot);
    }
    FHotAlternatives.clear();
    for (const TAlternative& alternative : FAlternatives) {
        THotAlternative hot;
        hot.Sets = alternative.Sets.Words[0];
        hot.Text = alternative.Text;
        hot.Texts = static_cast<std::uint16_t>(alternative.Texts);
        hot.Switch = static_cast<std::int16_t>(alternative.Switch);
        hot.Plain = alternative.Texts == 1 ? FAltPlain[alternative.Text] : TPiece{0, kRefers};
        FHotAlternatives.push_back(hot);
    }

    // The longest phrase: of each list, the longest text with the longest of everything it
    // refers to. The build has made sure that no list reaches itself and that references
    // nest no deeper than kMaxNesting, so the recursion is shallow.
    std::vector<std::uint64_t> longest(FLists.size(), kSaturated + 1);
    const auto ofTemplate = [&](const auto& self, std::uint32_t text) -> std::uint64_t {
        const TTemplate& made = FTemplates[text];
        std::uint64_t length = 0;
        for (std::uint32_t i = 0; i <= made.Refs; ++i) {
            length = SaturatedSum(length, FLits[made.Lit + i].Length);
        }
        for (std::uint32_t i = 0; i < made.Refs; ++i) {
            const std::uint32_t target = FRefs[made.Ref + i].List;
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
    FMaxLength = static_cast<std::size_t>(
        std::min<std::uint64_t>(length, std::numeric_limits<std::size_t>::max() / 2));
}
