#include "uGrammar.h"

#include "uGrammarLimits.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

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
    std::uint32_t step = 0;
    for (std::uint32_t i = list.First; i < list.First + list.Count; ++i) {
        const TAlternative& alternative = FAlternatives[i];
        if (marks != nullptr &&
            !(marks->HasAll(alternative.Needs) && marks->HasNone(alternative.Forbids))) {
            continue;
        }
        step = std::gcd(step, alternative.Weight);
        // Below kMaxWeightSum, a build's limit: no overflow.
        sum += alternative.Weight;
        FPickAlts.push_back(i);
        FPickSums.push_back(sum);
        ++picker.Count;
    }
    if (picker.Count == 0) {
        return picker;
    }
    picker.Total = TFastDivisor(sum);
    picker.Step = TFastDivisor(step);
    // Equal weights make a table of one step an alternative; a few different ones, of a
    // few steps each. Past that, the table would cost more than the search it spares.
    if (sum / step <= 4 * std::uint64_t{picker.Count} + 64) {
        picker.Table = static_cast<std::uint32_t>(FPickTable.size());
        for (std::uint32_t entry = 0; entry < picker.Count; ++entry) {
            const std::uint32_t before = entry == 0 ? 0 : FPickSums[picker.First + entry - 1];
            FPickTable.insert(FPickTable.end(), (FPickSums[picker.First + entry] - before) / step,
                              entry);
        }
    }
    return picker;
}

bool TGrammar::RoomForPicker(const TList& list) const {
    // Its entries, and at most a table of four steps an entry and 64 more.
    return FPickAlts.size() + FPickTable.size() + 5 * std::size_t{list.Count} + 64 <=
           kCachedEntries;
}

std::uint32_t TGrammar::PickLimited(std::uint32_t listIndex, const TMarks& marks,
                                    std::uint32_t draw) const {
    const TList& list = FLists[listIndex];
    // Only the marks the list tests tell its states apart.
    const TMarks key = marks.Within(list.Tested);
    if (list.TestedCount <= kDenseTested) {
        std::uint32_t& made = FStateTables[list.StateTable + StateOf(FHotLists[listIndex], marks)];
        if (made == kNone && RoomForPicker(list)) {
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
        if (picker == nullptr && cache.size() < kCachedPickersPerList && RoomForPicker(list)) {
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
        } else if (list.Dense != 0) {
            // A state met before has its picker in the table; a new one is made there.
            const std::uint32_t made = FStateTables[list.StateTable + StateOf(list, marks)];
            if (made == kNone) {
                picked = PickLimited(ref.List, marks, draw);
            } else if (const TPicker& picker = FStatePickers[made]; picker.Count != 0) {
                picked = FPickAlts[picker.First + PickEntry(picker, draw)];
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
    FPickTable.clear();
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
        hot.Dense = list.Limited && list.TestedCount <= kDenseTested ? 1 : 0;
        hot.TestedFirst = list.TestedFirst;
        hot.TestedCount = list.TestedCount;
        hot.StateTable = list.StateTable;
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
