#include "uBaseCheck.h"

#include "Uconvert.h"
#include "uClasses.h"
#include "uCodePage.h"
#include "uFindingText.h"
#include "uGrammarCheck.h"
#include "uPhrases.h"
#include "uPressRule.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A list of missing numbers names this many ranges, then "...".
constexpr std::size_t kMaxRanges = 8;
// Keys of one section compared pairwise up to this many; a hash set beyond.
constexpr std::size_t kLinearKeys = 16;
// The line of a stream of findings that has none left.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

// What the window's reads make of a section.
enum class TRole : std::uint8_t { None, Config, Kind, Slot };

struct TSectionUse {
    TRole Role = TRole::None;
    std::int32_t Kind = 0;
    std::int32_t Slot = 0;
    // Slot: the alternatives a press can ask for are 1..Keys; 0 when its count is 0
    // (a press then asks for alternative 1 and draws nothing).
    std::uint32_t Keys = 0;
    // Slot: the key line of its count, where a missing alternative is reported; -1
    // when it has no count that reads as a number.
    std::int32_t CountKey = -1;
    // Read by the second level, which checks what it reads (a list, or a kind's Phrase=
    // and the rest but its name).
    bool SecondLevel = false;
};

// TextBytesOf, with the answer for most texts of a Windows-1251 base found right
// here: its first byte beyond ASCII followed by no UTF-8 continuation byte.
[[gnu::always_inline]] inline TTextBytes QuickTextBytes(std::string_view text) {
    if (text.empty()) {
        return TTextBytes::Ascii; // an empty text may have no bytes to point at
    }
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    // The first byte passed without a branch: a blank after an opening quote comes
    // and goes from text to text, and the loop would mispredict on it.
    at += static_cast<std::size_t>(*at < 0x80);
    while (at < end && *at < 0x80) {
        ++at;
    }
    if (at == end) {
        return TTextBytes::Ascii;
    }
    if (end - at < 2 || (at[1] & 0xC0) != 0x80) {
        return TTextBytes::Other;
    }
    return TextBytesOf(text);
}

std::string Quoted(std::string_view bytes) {
    return "\"" + TextAsUtf8(bytes) + "\"";
}

// "4, 7-9, 12": the numbers of 1..last missing from present (ascending, each once).
std::string MissingRanges(const std::vector<std::uint64_t>& present, std::uint64_t last,
                          std::uint64_t& missing) {
    std::string text;
    std::size_t ranges = 0;
    missing = 0;
    std::uint64_t next = 1;
    const auto gap = [&](std::uint64_t from, std::uint64_t to) {
        if (from > to) {
            return;
        }
        missing += to - from + 1;
        if (++ranges > kMaxRanges) {
            if (ranges == kMaxRanges + 1) {
                text += ", ...";
            }
            return;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(from);
        if (to > from) {
            text += "-" + std::to_string(to);
        }
    };
    for (const std::uint64_t number : present) {
        if (number > last) {
            break;
        }
        gap(next, number - 1);
        next = number + 1;
    }
    gap(next, last);
    return text;
}

void SortByLine(std::vector<TDiagnostic>& found) {
    std::stable_sort(found.begin(), found.end(),
                     [](const TDiagnostic& a, const TDiagnostic& b) { return a.Line < b.Line; });
}

// What a finding belongs to, and so where it goes among the others of its line: the
// reads' first, then the walk's (a slot's end last), the encodings', the sections', and
// the second level's.
enum class TStage : std::uint8_t { Reads, Walk, SlotEnd, Sections };

class TChecker {
public:
    TChecker(TCoolIni& base, TCheckWalk walk, const TDiagnosticSink& sink, std::size_t maxHeld)
        : FBase(base), FFast(walk == TCheckWalk::Fast), FSink(sink), FMaxHeld(maxHeld),
          FUses(static_cast<std::size_t>(base.SectionCount())),
          FReached(static_cast<std::size_t>(base.SectionCount())) {}

    void Run() {
        CheckFirstLine();
        FSecond = CheckSecondLevel(FBase);
        for (const std::int32_t list : FSecond.ListSections) {
            Use(list, {TRole::None, 0, 0, 0, -1, true});
        }
        for (const std::int32_t list : FSecond.OtherListSections) {
            FUses[static_cast<std::size_t>(list)].SecondLevel = true; // reached by no read
        }
        ReadLikeTheWindow();
        SortByLine(FReads);
        // What the reads reached is all the sections need: known before the walk, their
        // findings are merged into it.
        FStage = TStage::Sections;
        CheckSections();
        SortByLine(FSections);
        FStage = TStage::Walk;
        WalkLines();
    }

private:
    [[gnu::noinline, gnu::cold]] void Report(std::int32_t line, TSeverity severity,
                                             const char* code, std::string message) {
        TDiagnostic finding{line, severity, code, std::move(message)};
        switch (FStage) {
        case TStage::Reads:
            FReads.push_back(std::move(finding));
            break;
        case TStage::Sections:
            FSections.push_back(std::move(finding));
            break;
        case TStage::SlotEnd:
            FSlotEnds.insert(
                std::upper_bound(FSlotEnds.begin(), FSlotEnds.end(), line,
                                 [](std::int32_t at, const TDiagnostic& d) { return at < d.Line; }),
                std::move(finding));
            break;
        case TStage::Walk:
            Hold(std::move(finding));
            break;
        }
    }

    // A finding of the walk, given out once nothing can come before it. Held findings
    // past FMaxHeld turn the rest of this walk silent; another walk then gives them.
    void Hold(TDiagnostic finding) {
        if (FSilent || finding.Line < FGivenBelow) {
            return; // dropped for the second walk, or given by the first
        }
        const std::int32_t line = finding.Line;
        FHeld.push_back(std::move(finding));
        Release(Horizon(line));
        if (FHeld.size() > FMaxHeld && !FSecondWalk) {
            FHeld.clear();
            FSilent = true;
        }
    }

    // The first line at which a finding may still come that the walk has not made yet,
    // walking line `line`: the end of a slot reports at its count's line (here its
    // header's) or its first alternative past the count, and mixed encodings are known
    // when a text of the other encoding turns up, or at the end of the walk.
    std::int32_t Horizon(std::int32_t line) const {
        std::int32_t horizon = line;
        if (!FSecondWalk && FKeys.Use != nullptr && FKeys.Use->Role == TRole::Slot) {
            const TSectionUse& use = *FKeys.Use;
            if (use.Keys > 0 && use.CountKey >= 0 && FKeys.PresentCount < use.Keys) {
                horizon = std::min(horizon, FKeys.HeaderLine);
            } else if (!FKeys.Above.empty()) {
                horizon = std::min(horizon, FKeys.FirstAboveLine);
            }
        }
        if (!FUtf8 && !FWalked && FOtherTexts == 0) {
            horizon = std::min(horizon, FFirstNotUtf8);
            if (!FUtf8Texts.empty()) {
                horizon = std::min(horizon, FUtf8Texts[FUtf8Given].first);
            }
        }
        return horizon;
    }

    // The line of the next mixed-encoding finding, once it is known; kNone when none.
    std::int64_t EncodingLine() const {
        if (FUtf8 || FUtf8Texts.empty()) {
            return kNone;
        }
        if (FOtherTexts > 0) {
            return FUtf8Given < FUtf8Texts.size() ? FUtf8Texts[FUtf8Given].first : kNone;
        }
        return FWalked && FUtf8Given == 0 ? FFirstNotUtf8 : kNone;
    }

    // Gives the sink every finding below line `below`, all streams merged by line, those
    // of one line in the order of their stages. All findings below it must be known.
    void Release(std::int64_t below) {
        FGivenBelow = std::max<std::int64_t>(FGivenBelow, below);
        for (;;) {
            const std::int64_t heads[] = {
                FReadsGiven < FReads.size() ? FReads[FReadsGiven].Line : kNone,
                FHeld.empty() ? kNone : FHeld.front().Line,
                FSlotEnds.empty() ? kNone : FSlotEnds.front().Line,
                EncodingLine(),
                FSectionsGiven < FSections.size() ? FSections[FSectionsGiven].Line : kNone,
                FSecondGiven < FSecond.Findings.size() ? FSecond.Findings[FSecondGiven].Line
                                                       : kNone,
            };
            // The first stream of the lowest line: the order of a line's stages.
            const auto next = std::min_element(std::begin(heads), std::end(heads));
            if (*next >= below) {
                return;
            }
            switch (next - std::begin(heads)) {
            case 0:
                FSink(FReads[FReadsGiven++]);
                break;
            case 1:
                FSink(FHeld.front());
                FHeld.pop_front();
                break;
            case 2:
                FSink(FSlotEnds.front());
                FSlotEnds.pop_front();
                break;
            case 3:
                GiveEncoding();
                break;
            case 4:
                FSink(FSections[FSectionsGiven++]);
                break;
            default: {
                const TGrammarFinding& finding = FSecond.Findings[FSecondGiven++];
                FSink({finding.Line,
                       FindingIsError(finding.Code) ? TSeverity::Error : TSeverity::Warning,
                       FindingCodeName(finding.Code), FindingMessage(finding)});
                break;
            }
            }
        }
    }

    void GiveEncoding() {
        if (FOtherTexts == 0) {
            ++FUtf8Given; // said once for the whole base
            FSink({FFirstNotUtf8, TSeverity::Warning, "mixed-encoding",
                   "the line is not UTF-8 while the base's texts are: the whole base reads as "
                   "Windows-1251"});
            return;
        }
        const auto& [number, what] = FUtf8Texts[FUtf8Given++];
        FSink({number, TSeverity::Warning, "mixed-encoding",
               Describe(what) + " is UTF-8 in a base whose other texts are Windows-1251"});
    }
    void Error(std::int32_t line, const char* code, std::string message) {
        Report(line, TSeverity::Error, code, std::move(message));
    }
    void Warning(std::int32_t line, const char* code, std::string message) {
        Report(line, TSeverity::Warning, code, std::move(message));
    }
    // A warning of the walk about the line it is at, its message made only to be given:
    // not in a silent walk, nor for a line given already.
    template <typename TMessage>
    void LineWarning(std::int32_t line, const char* code, const TMessage& message) {
        if (!FSilent && line >= FGivenBelow) {
            Warning(line, code, std::string(message()));
        }
    }

    std::string SectionLabel(std::int32_t section) const {
        return "[" + TextAsUtf8(FBase.SectionName(section)) + "]";
    }
    std::int32_t HeaderLine(std::int32_t section) const { return FBase.SectionLineNumber(section); }

    void Use(std::int32_t section, TSectionUse use) {
        if (section >= 0) {
            FUses[static_cast<std::size_t>(section)] = use;
            FReached[static_cast<std::size_t>(section)] = true;
        }
    }

    // The count at the key line `key` of `section` as ReadInteger reads it: reports a
    // text that is no number (with what that leads to) or a number written unlike a
    // plain decimal. Nothing when the count reads as the default 0 for want of a number.
    // what() names the count; texts are made only for a finding.
    template <typename TWhat>
    std::optional<std::int32_t> ReadCount(std::int32_t section, std::int32_t key, TWhat what,
                                          const char* outcome) {
        const std::string_view text = ValueAsRead(FBase.SectionKeys(section).Strings(key));
        // Line numbers cost a pass over the text: taken only for a finding.
        const auto line = [&] { return FBase.KeyLineNumber(section, key); };
        const std::string written(text);
        if (text.empty()) {
            Error(line(), "bad-number", what() + " has no value, so " + outcome);
            return std::nullopt;
        }
        const std::int32_t value = StrToIntOrDefault(written, 0);
        if (value != StrToIntOrDefault(written, 1)) {
            Error(line(), "bad-number",
                  what() + " " + Quoted(text) + " is no number, so " + outcome);
            return std::nullopt;
        }
        if (written != std::to_string(value)) {
            Warning(line(), "odd-number",
                    what() + " " + Quoted(text) + " reads as " + std::to_string(value) +
                        "; write it as plain decimal");
        }
        return value;
    }

    // The catalogue, then each kind's press, as the window reads them.
    void ReadLikeTheWindow() {
        const TCatalogue catalogue = ReadCatalogue(FBase);
        const std::int32_t config = catalogue.ConfigSection;
        if (config < 0) {
            Error(1, "no-kind-count", "no [Config] section: the base names no kinds");
            return;
        }
        Use(config, {TRole::Config});
        const std::int32_t countKey = IndexOfKey(FBase.SectionKeys(config), kCountKey);
        if (countKey < 0) {
            Error(HeaderLine(config), "no-kind-count",
                  SectionLabel(config) + " has no Count: the base names no kinds");
            return;
        }
        const std::optional<std::int32_t> kinds = ReadCount(
            config, countKey, [] { return std::string("the kind count"); },
            "the base names no kinds");
        const auto countLine = [&] { return FBase.KeyLineNumber(config, countKey); };
        if (!kinds) {
            return;
        }
        if (*kinds < 1) {
            Error(countLine(), "no-kinds",
                  "the kind count is " + std::to_string(*kinds) + ": the base names no kinds");
            return;
        }
        if (*kinds > kMaxCatalogue) {
            Warning(countLine(), "too-many-kinds",
                    "the kind count " + std::to_string(*kinds) + " is above the " +
                        std::to_string(kMaxCatalogue) + " kinds the window lists");
        }
        std::vector<std::uint64_t> named;
        for (std::size_t i = 0; i < catalogue.Sections.size(); ++i) {
            const std::int32_t section = catalogue.Sections[i];
            const auto kind = static_cast<std::int32_t>(i + 1);
            if (section < 0) {
                continue;
            }
            named.push_back(static_cast<std::uint64_t>(kind));
            Use(section, {TRole::Kind, kind});
            if (IndexOfKey(FBase.SectionKeys(section), kNameKey) < 0) {
                Error(HeaderLine(section), "kind-unnamed",
                      "kind " + std::to_string(kind) +
                          " has no name: the window lists it as \"Без названия\"");
            }
        }
        std::uint64_t missing = 0;
        const std::string ranges = MissingRanges(named, catalogue.Sections.size(), missing);
        if (missing > 0) {
            Error(countLine(), "kind-missing",
                  (missing == 1 ? "kind " : "kinds ") + ranges + " of " + std::to_string(*kinds) +
                      (missing == 1 ? " has" : " have") +
                      " no section: listed as \"Без названия\", with empty phrases");
        }
        const TSectionNumbers numbers(FBase);
        for (const std::uint64_t kind : named) {
            const auto second = std::find(FSecond.Kinds.begin(), FSecond.Kinds.end(), kind);
            if (second != FSecond.Kinds.end()) {
                Use(FSecond.KindSections[static_cast<std::size_t>(second - FSecond.Kinds.begin())],
                    {TRole::Kind, static_cast<std::int32_t>(kind), 0, 0, -1, true});
                continue;
            }
            CheckKind(numbers, static_cast<std::int32_t>(kind));
        }
    }

    void CheckKind(const TSectionNumbers& numbers, std::int32_t kind) {
        const TKindPlan plan = PlanKindShape(FBase, numbers, kind);
        const std::int32_t section = plan.KindSection();
        if (section < 0) {
            return;
        }
        const auto name = [kind] { return "kind " + std::to_string(kind); };
        Use(section, {TRole::Kind, kind});
        const std::int32_t countKey = IndexOfKey(FBase.SectionKeys(section), kCountKey);
        if (countKey < 0) {
            Error(HeaderLine(section), "no-slots",
                  name() + " has no Count of slots: its phrases are empty");
            return;
        }
        const std::optional<std::int32_t> slots = ReadCount(
            section, countKey, [&] { return "the slot count of " + name(); },
            "its phrases are empty");
        const auto countLine = [&] { return FBase.KeyLineNumber(section, countKey); };
        if (!slots) {
            return;
        }
        if (*slots < 1) {
            Error(countLine(), "no-slots",
                  name() + " has " + std::to_string(*slots) + " slots: its phrases are empty");
            return;
        }
        std::vector<std::uint64_t> present;
        for (const TKindPlan::TSlot& slot : plan.Slots()) {
            present.push_back(static_cast<std::uint64_t>(slot.Number));
            CheckSlot(kind, slot);
        }
        std::uint64_t missing = 0;
        const std::string ranges =
            MissingRanges(present, static_cast<std::uint64_t>(*slots), missing);
        if (missing > 0) {
            Error(countLine(), "slot-missing",
                  name() + " has no section for " + (missing == 1 ? "slot " : "slots ") + ranges +
                      " of " + std::to_string(*slots) + ": they add nothing to its phrases");
        }
    }

    void CheckSlot(std::int32_t kind, const TKindPlan::TSlot& slot) {
        TSectionUse use{TRole::Slot, kind, slot.Number};
        const auto label = [&] { return SectionLabel(slot.Section); };
        const char* const outcome = "it never draws and always adds its alternative 1";
        const std::int32_t countKey = IndexOfKey(FBase.SectionKeys(slot.Section), kCountKey);
        if (countKey < 0) {
            Error(HeaderLine(slot.Section), "no-alternatives",
                  "slot " + label() + " has no Count: " + outcome);
        } else if (const std::optional<std::int32_t> count = ReadCount(
                       slot.Section, countKey, [&] { return "the count of slot " + label(); },
                       outcome)) {
            use.CountKey = countKey;
            if (*count == 0) {
                Error(FBase.KeyLineNumber(slot.Section, countKey), "no-alternatives",
                      "slot " + label() + " has a count of 0: " + outcome);
            } else if (*count < 0) {
                Warning(FBase.KeyLineNumber(slot.Section, countKey), "negative-count",
                        "slot " + label() + " has the count " + std::to_string(*count) +
                            ", which draws as " + std::to_string(DrawnAlternatives(*count)));
            }
        }
        // The plan read the count the same way: its alternatives, or key 1 alone.
        use.Keys = DrawnAlternatives(slot.Count);
        Use(slot.Section, use);
    }

    // What the walk gathers of the section it is in.
    struct TSectionKeys {
        std::int32_t Section = -1;
        std::int32_t HeaderLine = 0;
        const TSectionUse* Use = nullptr;
        // A slot whose alternatives are counted in the bitmap Present.
        bool Dense = false;
        // Slot: the alternatives present, by number, as a bitmap or (for a count far
        // above the keys present) a set; and the numbers above the count.
        std::vector<std::uint8_t> Present;
        std::unordered_set<std::uint64_t> PresentSparse;
        std::uint64_t PresentCount = 0;
        std::vector<std::uint64_t> Above;
        std::int32_t FirstAboveLine = 0;
        // Keys other than numbers, to find repeats.
        std::vector<std::string_view> Named;
        std::unordered_set<std::string> NamedFolded;

        // Empties it for the next section, keeping the room it has.
        void Reset(std::int32_t section, std::int32_t headerLine, const TSectionUse* use) {
            Section = section;
            HeaderLine = headerLine;
            Use = use;
            Dense = false;
            Present.clear();
            PresentSparse.clear();
            PresentCount = 0;
            Above.clear();
            FirstAboveLine = 0;
            Named.clear();
            NamedFolded.clear();
        }
    };

    // True the first time a key of this name turns up in the section.
    bool FirstNamed(TSectionKeys& keys, std::string_view key) {
        if (keys.Named.size() < kLinearKeys) {
            for (const std::string_view seen : keys.Named) {
                if (FBase.SameName(seen, key)) {
                    return false;
                }
            }
            keys.Named.push_back(key);
            if (keys.Named.size() == kLinearKeys) {
                for (const std::string_view seen : keys.Named) {
                    keys.NamedFolded.insert(Folded(seen));
                }
            }
            return true;
        }
        return keys.NamedFolded.insert(Folded(key)).second;
    }

    std::string Folded(std::string_view text) const { return FBase.FoldName(text); }

    // True the first time alternative `number` (in range) turns up in the slot.
    static bool FirstAlternative(TSectionKeys& keys, std::uint64_t number) {
        if (!keys.Present.empty()) {
            if (keys.Present[number] != 0) {
                return false;
            }
            keys.Present[number] = 1;
        } else if (!keys.PresentSparse.insert(number).second) {
            return false;
        }
        ++keys.PresentCount;
        return true;
    }

    void EnterSection(std::int32_t section, std::int32_t headerLine) {
        FinishSection();
        FKeys.Reset(section, headerLine, &FUses[static_cast<std::size_t>(section)]);
        if (!FSilent) {
            Release(Horizon(headerLine)); // what the slot before held back
        }
        const TSectionUse& use = *FKeys.Use;
        if (use.Role == TRole::Slot && use.Keys > 0) {
            const auto lines = static_cast<std::uint64_t>(FBase.SectionKeys(section).Count());
            if (use.Keys <= 4 * lines + 64) {
                FKeys.Present.assign(use.Keys + std::size_t{1}, 0);
                FKeys.Dense = true;
            }
        }
    }

    // Reports what a slot lacks or holds in vain, once the walk has seen all its keys.
    void FinishSection() {
        if (FKeys.Section < 0 || FSecondWalk) {
            return; // the second walk has them from the first
        }
        const TSectionUse& use = FUses[static_cast<std::size_t>(FKeys.Section)];
        if (use.Role != TRole::Slot) {
            return;
        }
        FStage = TStage::SlotEnd;
        const auto label = [&] { return SectionLabel(FKeys.Section); };
        if (use.Keys > 0 && use.CountKey >= 0 && FKeys.PresentCount < use.Keys) {
            std::vector<std::uint64_t> present;
            if (!FKeys.Present.empty()) {
                for (std::size_t i = 1; i < FKeys.Present.size(); ++i) {
                    if (FKeys.Present[i] != 0) {
                        present.push_back(i);
                    }
                }
            } else {
                present.assign(FKeys.PresentSparse.begin(), FKeys.PresentSparse.end());
                std::sort(present.begin(), present.end());
            }
            std::uint64_t missing = 0;
            const std::string ranges = MissingRanges(present, use.Keys, missing);
            if (missing > 0) {
                Error(FBase.KeyLineNumber(FKeys.Section, use.CountKey), "alternative-missing",
                      "slot " + label() + " has no " +
                          (missing == 1 ? "alternative " : "alternatives ") + ranges + " of " +
                          std::to_string(use.Keys) + ": a draw of " +
                          (missing == 1 ? "it" : "them") + " adds nothing");
            }
        }
        if (!FKeys.Above.empty()) {
            std::sort(FKeys.Above.begin(), FKeys.Above.end());
            std::string numbers;
            for (std::size_t i = 0; i < FKeys.Above.size() && i < kMaxRanges; ++i) {
                numbers += (i == 0 ? "" : ", ") + std::to_string(FKeys.Above[i]);
            }
            if (FKeys.Above.size() > kMaxRanges) {
                numbers += ", ...";
            }
            const bool one = FKeys.Above.size() == 1;
            Warning(FKeys.FirstAboveLine, "never-drawn",
                    "slot " + label() +
                        (use.Keys == 0 ? std::string(" draws nothing and adds its alternative 1")
                                       : " counts " + std::to_string(use.Keys) + " alternatives") +
                        ", so " + (one ? "alternative " : "alternatives ") + numbers +
                        (one ? " is" : " are") + " never drawn");
        }
        FStage = TStage::Walk;
    }

    // A text the window shows or puts in a phrase: alternative `number` of a slot, or
    // (number 0) the name of a kind.
    struct TText {
        std::int32_t Section = -1;
        std::uint64_t Number = 0;
    };

    std::string Describe(const TText& text) const {
        if (text.Number == 0) {
            return "the name of kind " +
                   std::to_string(FUses[static_cast<std::size_t>(text.Section)].Kind);
        }
        return "alternative " + std::to_string(text.Number) + " of " + SectionLabel(text.Section);
    }

    // A text's blanks and its encoding.
    // A text with a blank or a quote at an end, or any text off the common path.
    [[gnu::noinline]] void CheckText(const TCoolIni::TLine& line, const TText& what) {
        // The value as written, from the key's "=" to the line's end: the line's own
        // trimming takes blanks at its end as the value's trimming does.
        const char* equals = line.Class.Name.data() + line.Class.Name.size();
        const std::string_view written(
            equals + 1, static_cast<std::size_t>(line.Text.data() + line.Text.size() - equals - 1));
        // Most values have no blank at either end: no trimming to do.
        const std::string_view trimmed =
            !written.empty() && !IsTrimmedByte(written.front()) && !IsTrimmedByte(written.back())
                ? written
                : Trim(written);
        const std::string_view read = Unquoted(trimmed);
        if (read.size() == trimmed.size() && written.size() != trimmed.size()) {
            const bool start = trimmed.empty() || trimmed.data() != written.data();
            const bool end = trimmed.empty() ||
                             trimmed.data() + trimmed.size() != written.data() + written.size();
            LineWarning(line.Number, "unquoted-blank", [&] {
                return Describe(what) + " " + Quoted(written) + " loses " +
                       (trimmed.empty() ? "its blanks"
                        : start && end  ? "the blanks at its ends"
                        : start         ? "the blank at its start"
                                        : "the blank at its end") +
                       " to trimming; put it in double quotes to keep " +
                       (trimmed.empty() || (start && end) ? "them" : "it");
            });
        }
        CountEncoding(line.Number, read, what);
    }

    // Texts beyond ASCII, UTF-8 or not, for the check of mixed encodings.
    [[gnu::always_inline]] void CountEncoding(std::int32_t number, std::string_view read,
                                              const TText& what) {
        // Only a base that is not UTF-8 needs to know where its UTF-8 texts are; the
        // second walk knows.
        if (FUtf8 || FSecondWalk) {
            return;
        }
        switch (FFast ? QuickTextBytes(read) : TextBytesOf(read)) {
        case TTextBytes::Ascii:
            break;
        case TTextBytes::Utf8:
            FUtf8Texts.push_back({number, what});
            break;
        case TTextBytes::Other:
            ++FOtherTexts;
            break;
        }
    }

    // The common line: an alternative of a slot whose numbers fit the bitmap, seen the
    // first time. True when that is what the line is and it has been checked; the other
    // lines take OtherLine.
    [[gnu::always_inline]] bool CommonLine(const TCoolIni::TLine& line) {
        if (line.Class.Kind != TLineKind::Key || !FKeys.Dense) {
            return false;
        }
        const std::uint64_t number = AlternativeOfKey(line.Class.Name);
        if (number == 0 || number >= FKeys.Present.size() || FKeys.Present[number] != 0) {
            return false;
        }
        FKeys.Present[number] = 1;
        ++FKeys.PresentCount;
        const char* equals = line.Class.Name.data() + line.Class.Name.size();
        const std::string_view written(
            equals + 1, static_cast<std::size_t>(line.Text.data() + line.Text.size() - equals - 1));
        if (written.empty() || IsTrimmedByte(written.front()) || IsTrimmedByte(written.back())) {
            CheckText(line, {line.Section, number});
        } else {
            // No blank at either end: trimming leaves the value as written.
            CountEncoding(line.Number, Unquoted(written), {line.Section, number});
        }
        return true;
    }

    void CheckKeyLine(const TCoolIni::TLine& line) {
        const std::string_view key = line.Class.Name;
        if (FKeys.Use->SecondLevel && FKeys.Use->Role == TRole::None) {
            return; // a list: its keys are tokens, blanks and all
        }
        if (!key.empty() && IsTrimmedByte(key.back())) {
            LineWarning(line.Number, "blank-before-equals", [&] {
                return "the key " + Quoted(key) +
                       " ends in a blank, which belongs to it: it is not " + Quoted(Trim(key));
            });
            return; // no read asks for it: that is what this says
        }
        const TSectionUse& use = *FKeys.Use;
        if (use.Role == TRole::None) {
            return;
        }
        const std::uint64_t number = use.Role == TRole::Slot ? AlternativeOfKey(key) : 0;
        if (number != 0) {
            const std::uint64_t keys = use.Keys == 0 ? 1 : use.Keys;
            if (number > keys) {
                if (FKeys.Above.empty()) {
                    FKeys.FirstAboveLine = line.Number;
                }
                FKeys.Above.push_back(number);
            } else if (!FirstAlternative(FKeys, number)) {
                LineWarning(line.Number, "duplicate-key", [&] {
                    return Describe({line.Section, number}) +
                           " is there already; a read finds the first";
                });
            } else {
                CheckText(line, {line.Section, number});
            }
            return;
        }
        const bool count = FBase.SameName(key, kCountKey) && !use.SecondLevel;
        const bool name = use.Role == TRole::Kind && FBase.SameName(key, kNameKey);
        const bool level = use.Role == TRole::Config && FBase.SameName(key, "Level");
        if (!FirstNamed(FKeys, key)) {
            LineWarning(line.Number, "duplicate-key", [&] {
                return "the key " + Quoted(key) + " of " + SectionLabel(line.Section) +
                       " is there already; a read finds the first";
            });
        } else if (name) {
            CheckText(line, {line.Section, 0});
        } else if (!count && !level && !use.SecondLevel) {
            LineWarning(line.Number, "unused-key", [&] {
                return "the key " + Quoted(key) + " of " + SectionLabel(line.Section) +
                       " is never read";
            });
        }
    }

    // A byte-order mark, reported first: it is the cause of what follows from it.
    void CheckFirstLine() {
        TCoolIni::TLineWalker walker = FBase.WalkLines();
        TCoolIni::TLine line;
        if (walker.Next(line) && line.Text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            Error(1, "byte-order-mark",
                  "the file starts with a byte-order mark, which makes its first line no "
                  "header; save it without one");
            FMarked = true;
        }
    }

    [[gnu::noinline]] void OtherLine(const TCoolIni::TLine& line) {
        if (line.Number == 1 && FMarked && line.Class.Kind == TLineKind::Dropped) {
            return; // the header the mark spoilt: said already
        }
        switch (line.Class.Kind) {
        case TLineKind::Blank:
            break;
        case TLineKind::Section:
            EnterSection(line.Section, line.Number);
            break;
        case TLineKind::Dropped:
            // A line that starts like a comment is one; any other is likely a slip.
            if (line.Class.Trimmed.front() != ';' && line.Class.Trimmed.front() != '#') {
                LineWarning(line.Number, "stray-line", [&] {
                    return "the line is no section header and holds no \"=\": it is ignored";
                });
            }
            break;
        case TLineKind::Key:
            if (line.Section < 0) {
                LineWarning(line.Number, "key-above-header", [&] {
                    return "a key line above the first section header belongs to no section: it "
                           "is ignored";
                });
            } else {
                CheckKeyLine(line);
            }
            break;
        }
    }

    // Whether the whole base is UTF-8 and, when it is not, its first line that is not.
    void FindEncoding() {
        if (BaseIsUtf8(FBase)) {
            return;
        }
        FUtf8 = false;
        TCoolIni::TLineWalker walker = FBase.WalkLines();
        TCoolIni::TLine line;
        while (walker.Next(line)) {
            if (!IsValidUtf8(line.Text)) {
                FFirstNotUtf8 = line.Number;
                return;
            }
        }
    }

    // CommonLine for a line not yet classified, of which only what tells the common
    // line is found: one that starts with the digit of an alternative, holds "=", and
    // has a value with no blank at either end. The walk takes the line from here when
    // true, and then it has been checked; otherwise nothing has changed.
    [[gnu::always_inline]] bool QuickLine(std::int32_t number, std::string_view text) {
        if (!FKeys.Dense || text.empty() || text.front() < '1' || text.front() > '9') {
            return false;
        }
        const char* const end = text.data() + text.size();
        const char* const equals = KeyEnd(text);
        if (equals == nullptr || equals + 1 == end || IsTrimmedByte(equals[1]) ||
            IsTrimmedByte(end[-1])) {
            return false;
        }
        const std::uint64_t alternative = ShortAlternativeOfKey(text.data(), equals);
        if (alternative == 0 || alternative >= FKeys.Present.size() ||
            FKeys.Present[alternative] != 0) {
            return false;
        }
        FKeys.Present[alternative] = 1;
        ++FKeys.PresentCount;
        if (FUtf8) {
            return true; // CountEncoding has nothing to do
        }
        if (const char* high = FirstHighByte(text, equals);
            high != nullptr && (static_cast<unsigned char>(high[1]) & 0xC0) != 0x80) {
            // What QuickTextBytes finds of the value unquoted, whose first byte beyond
            // ASCII this is (quotes are ASCII): no UTF-8. The byte after it is in the
            // value, or a quote, or what ends the line; none is a continuation byte.
            ++FOtherTexts;
            return true;
        }
        // No blank at either end: trimming leaves the value as written. Unquoted
        // without a branch, as values in quotes and without come in no order.
        const char* const value = equals + 1;
        const auto quotes = static_cast<std::size_t>((value[0] == '"') & (end[-1] == '"'));
        const char* const from = value + quotes;
        const char* const to = std::max(from, end - quotes);
        CountEncoding(number, std::string_view(from, static_cast<std::size_t>(to - from)),
                      {FKeys.Section, alternative});
        return true;
    }

#if defined(__SSE2__)
    // The bits of a line's own bytes among the 16 read from its start, for a mask of
    // compares over them; without a branch on the length, as KeyEnd says.
    [[gnu::always_inline]] static unsigned OwnBytesOf16(std::size_t length) {
        return static_cast<unsigned>((std::uint64_t{1} << (length & 63)) - 1) |
               (0u - static_cast<unsigned>(length >= 16));
    }
#endif

    // The first "=" of a line in the store's text when among its first 16 bytes, as
    // it is on the lines of alternatives; else null. The 16 bytes are read whatever the
    // line's length: the text is padded. No branch on the length, which changes from
    // line to line around 16.
    [[gnu::always_inline]] static const char* KeyEnd(std::string_view text) {
#if defined(__SSE2__)
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data())), _mm_set1_epi8('='))));
        hits &= OwnBytesOf16(text.size());
        return hits != 0 ? text.data() + std::countr_zero(hits) : nullptr;
#else
        return static_cast<const char*>(
            std::memchr(text.data(), '=', std::min<std::size_t>(text.size(), 16)));
#endif
    }

    // The first byte beyond ASCII after the "=" of a line in the store's text when
    // among the line's first 16 bytes, else null; read as KeyEnd reads them.
    [[gnu::always_inline]] static const char* FirstHighByte(std::string_view text,
                                                            const char* equals) {
#if defined(__SSE2__)
        auto highs = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()))));
        highs &= OwnBytesOf16(text.size());
        highs &= ~0u << (equals - text.data());
        return highs != 0 ? text.data() + std::countr_zero(highs) : nullptr;
#else
        const char* const end = text.data() + std::min<std::size_t>(text.size(), 16);
        for (const char* at = equals; at < end; ++at) {
            if (static_cast<unsigned char>(*at) >= 0x80) {
                return at;
            }
        }
        return nullptr;
#endif
    }

    // AlternativeOfKey of the key [begin, equals) that starts with a digit 1-9, in the
    // store's text: the keys of up to 3 bytes, the numbers of most alternatives, as
    // one word, as their lengths change from line to line. 4 bytes may be read from
    // the key's start: the text after it is padded.
    [[gnu::always_inline]] static std::uint64_t ShortAlternativeOfKey(const char* begin,
                                                                      const char* equals) {
        const auto length = static_cast<std::size_t>(equals - begin);
        if (length > 3) {
            return AlternativeOfKey(std::string_view(begin, length));
        }
        std::uint32_t word = 0;
        std::memcpy(&word, begin, sizeof word);
        const std::uint32_t own = 0xFFFFFFu >> (8 * (3 - length));
        // Each byte less "0", where a byte below "0" turns 0x80 or above; then a byte
        // above 9 shows its top bit, alone or with 0x76 added.
        const std::uint32_t digits = (word - 0x30303030u) & own;
        if (((digits + 0x76767676u) | digits) & 0x80808080u & own) {
            return 0;
        }
        // Shifted so that the last digit is in the third byte: the three bytes from
        // the lowest are then hundreds, tens and ones.
        const std::uint32_t placed = digits << (8 * (3 - length));
        return 100 * (placed & 0xFF) + 10 * ((placed >> 8) & 0xFF) + (placed >> 16);
    }

    void WalkLines() {
        FindEncoding();
        WalkOnce();
        FWalked = true;
        if (FSilent) {
            FSilent = false;
            FSecondWalk = true;
            FKeys = TSectionKeys();
            WalkOnce();
        }
        Release(kNone);
    }

    void WalkOnce() {
        if (!FFast) {
            FBase.ForEachLine([&](const TCoolIni::TLine& line) { OtherLine(line); });
        } else {
            FBase.ForEachLine(
                [&](std::int32_t number, std::string_view text) { return QuickLine(number, text); },
                [&](const TCoolIni::TLine& line) {
                    if (!CommonLine(line)) {
                        OtherLine(line);
                    }
                });
        }
        FinishSection();
    }

    // Sections that repeat a name, and sections no read reaches. Of a name borne twice,
    // the section no read finds is the mistake (the cursor decides which one that is);
    // when reads find both, which one a read gets depends on the reads before it.
    void CheckSections() {
        std::unordered_map<std::string, std::vector<std::int32_t>> byName;
        byName.reserve(static_cast<std::size_t>(FBase.SectionCount()));
        std::vector<std::vector<std::int32_t>*> order;
        for (std::int32_t i = 0; i < FBase.SectionCount(); ++i) {
            std::vector<std::int32_t>& same = byName[Folded(FBase.SectionName(i))];
            if (same.empty()) {
                order.push_back(&same);
            }
            same.push_back(i);
        }
        for (const std::vector<std::int32_t>* same : order) {
            const bool anyReached = std::any_of(same->begin(), same->end(), [&](std::int32_t i) {
                return FReached[static_cast<std::size_t>(i)];
            });
            for (std::size_t k = 0; k < same->size(); ++k) {
                const std::int32_t section = (*same)[k];
                const bool reached = FReached[static_cast<std::size_t>(section)];
                const std::string other =
                    same->size() > 1 ? std::to_string(HeaderLine((*same)[k == 0 ? 1 : 0])) : "";
                if (same->size() == 1 || (!anyReached && k == 0)) {
                    if (!reached) {
                        Warning(HeaderLine(section), "unreached-section",
                                "no read reaches the section " + SectionLabel(section) +
                                    ": no kind or slot of the counts above names it");
                    }
                } else if (!anyReached) {
                    Warning(HeaderLine(section), "duplicate-section",
                            "the section " + SectionLabel(section) + " is there also at line " +
                                other);
                } else if (!reached && anyReached) {
                    Warning(HeaderLine(section), "duplicate-section",
                            "the section " + SectionLabel(section) + " is there also at line " +
                                other + ", and no read finds this one");
                } else if (k > 0 && reached && FReached[static_cast<std::size_t>((*same)[0])]) {
                    Warning(HeaderLine(section), "duplicate-section",
                            "the section " + SectionLabel(section) + " is there also at line " +
                                other + "; which one a read finds depends on the reads before it");
                }
            }
        }
    }

    TCoolIni& FBase;
    // The common lines take the shortcuts of QuickLine, CommonLine and QuickTextBytes.
    bool FFast;
    const TDiagnosticSink& FSink;
    std::size_t FMaxHeld;
    TSecondLevelCheck FSecond;
    std::vector<TSectionUse> FUses;
    // The sections some read reaches.
    std::vector<bool> FReached;
    // Where Report puts a finding.
    TStage FStage = TStage::Reads;
    // The findings not given yet, by stage, each in line order; Given counts those given.
    std::vector<TDiagnostic> FReads;
    std::size_t FReadsGiven = 0;
    std::deque<TDiagnostic> FHeld;
    std::deque<TDiagnostic> FSlotEnds;
    std::vector<TDiagnostic> FSections;
    std::size_t FSectionsGiven = 0;
    std::size_t FSecondGiven = 0;
    std::size_t FUtf8Given = 0;
    // Every finding below this line has been given, and none at or past it.
    std::int64_t FGivenBelow = 0;
    // The walk gives nothing more (too much was held back); the second walk gives it.
    bool FSilent = false;
    bool FSecondWalk = false;
    // The first walk is over: the encodings are known.
    bool FWalked = false;
    TSectionKeys FKeys;
    bool FMarked = false;
    // The whole base is UTF-8; else its first line that is not.
    bool FUtf8 = true;
    std::int32_t FFirstNotUtf8 = 0;
    // Texts with letters beyond ASCII: the UTF-8 ones (line, what), and how many others.
    std::vector<std::pair<std::int32_t, TText>> FUtf8Texts;
    std::size_t FOtherTexts = 0;
};

} // namespace

void CheckBase(TCoolIni& base, const TDiagnosticSink& sink, TCheckWalk walk, std::size_t maxHeld) {
    TChecker(base, walk, sink, maxHeld).Run();
}

std::vector<TDiagnostic> CheckBase(TCoolIni& base, TCheckWalk walk) {
    std::vector<TDiagnostic> found;
    CheckBase(
        base, [&](const TDiagnostic& d) { found.push_back(d); }, walk);
    return found;
}

bool BaseIsUtf8(const TCoolIni& base) {
    return base.TextIsUtf8();
}
