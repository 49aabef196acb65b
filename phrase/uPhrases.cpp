#include "uPhrases.h"

#include "Utcoolini.h"
#include "uKindRule.h"
#include "uPressRule.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_set>

namespace {

// The value of `text` when it is a positive number written the way std::to_string
// writes it (no sign, no leading zero) and no larger than `limit`; 0 otherwise.
std::int32_t PlainNumberUpTo(std::string_view text, std::int32_t limit) {
    if (text.empty() || text.size() > 10 || text.front() == '0') {
        return 0;
    }
    // By hand: every section name of a base comes here, most of them twice, and ten
    // digits cannot overflow 64 bits.
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value > limit ? 0 : static_cast<std::int32_t>(value);
}

// The kind number `text` names when it is written as std::to_string writes an int32
// (negative ones and 0 included: a read may ask for any kind number): an optional minus,
// then digits without a leading zero, and no "-0".
bool ParseKindNumber(std::string_view text, std::int32_t& kind) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() ||
        (digits.front() == '0' && (digits.size() > 1 || digits.size() != text.size()))) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kind);
    return error == std::errc{} && end == text.data() + text.size();
}

// The numbers n in 1..limit for which the store holds a section named prefix + n,
// ascending, each once. A read of a section the store lacks changes nothing (no
// value, no cursor move), so walking only these numbers gives exactly the reads of
// walking all of 1..limit, without billions of empty rounds for an absurd count.
// The names asked for are digits, '.' and '-', which have no case, so the store's
// case-blind match reduces to byte equality here.
std::vector<std::int32_t> PresentNumbers(const TCoolIni& ini, std::string_view prefix,
                                         std::int32_t limit) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < ini.SectionCount(); ++i) {
        const std::string_view name = ini.SectionName(i);
        if (name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        if (const std::int32_t n = PlainNumberUpTo(name.substr(prefix.size()), limit); n > 0) {
            numbers.push_back(n);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// draw mod modulus by Lemire's direct remainder: exact for every 32-bit draw and modulus,
// with reciprocal = ceil(2^64 / modulus) (0 for a modulus of 1, whose remainder is 0).
// Two multiplications instead of a division, which costs more than the rest of a slot.
std::uint32_t Remainder(std::uint32_t draw, std::uint64_t reciprocal, std::uint32_t modulus) {
    const std::uint64_t low = reciprocal * draw;
    // The high 64 bits of low * modulus, from its two 32-bit halves.
    return static_cast<std::uint32_t>(
        ((low >> 32) * modulus + (((low & 0xFFFFFFFFu) * modulus) >> 32)) >> 32);
}

// Texts met so far, each once. A few are compared one by one: most slots hold a handful, and
// a hash set for each (or a list on the heap) would cost a kind of a million slots more than
// reading them.
class TDistinctTexts {
public:
    // True when text was not met before.
    bool Add(std::string_view text) {
        if (FFewCount < kFew) {
            const auto few = FFew.begin() + static_cast<std::ptrdiff_t>(FFewCount);
            if (std::find(FFew.begin(), few, text) != few) {
                return false;
            }
            FFew[FFewCount++] = text;
            if (FFewCount == kFew) {
                FMany.insert(FFew.begin(), FFew.end());
            }
            return true;
        }
        return FMany.insert(text).second;
    }

private:
    static constexpr std::size_t kFew = 16;
    std::array<std::string_view, kFew> FFew;
    std::size_t FFewCount = 0;
    std::unordered_set<std::string_view> FMany;
};

// The key lines of a slot that answer the reads of its alternatives 1..alternatives, each
// as (index << 32 | where the line starts in the store's text), by index. Every read a press makes
// of a slot stays in the section its count came from (the cursor stands on it, and the search
// starts there) and finds the first line of the key it asks for. Those keys are digits (or
// "-2147483648"), which no folding of case touches, so a line answers the read of an alternative
// exactly when its key is written as the read writes it: one pass over the section's lines finds
// every text a draw can name, whatever the count claims, at a few bytes a line.
void FindKeyLines(const TKeyListView& lines, std::uint32_t alternatives,
                  std::vector<std::uint64_t>& keyLines) {
    const std::string_view text = lines.Text();
    TKeyLineCursor offsets = lines.Offsets();
    keyLines.clear();
    // By index, each at its first line: sorted and thinned out whenever the lines kept have
    // doubled, so that a key repeated on millions of lines keeps a few of them at a time; a
    // run of lines of one key keeps its first. Keys mostly come in order, each once: then
    // the lines kept are sorted and thin as they stand.
    const auto byIndex = [&keyLines] {
        if (!std::is_sorted(keyLines.begin(), keyLines.end())) {
            std::sort(keyLines.begin(), keyLines.end());
        }
        keyLines.erase(
            std::unique(keyLines.begin(), keyLines.end(),
                        [](std::uint64_t a, std::uint64_t b) { return a >> 32 == b >> 32; }),
            keyLines.end());
    };
    constexpr std::size_t kThinFrom = 4096;
    std::size_t thinAt = kThinFrom;
    // The index of the last line kept (one past the largest index for none), and whether
    // every line kept has a larger index than the one before.
    std::uint64_t last = alternatives;
    bool ordered = true;
    for (std::int32_t line = 0; line < lines.Count(); ++line) {
        const std::uint32_t offset = offsets.Next();
        const std::uint64_t alternative =
            AlternativeOfKeyLine(std::string_view(text.data() + offset, text.size() - offset));
        if (alternative == 0 || alternative > alternatives || alternative - 1 == last) {
            continue;
        }
        ordered = ordered && (last == alternatives || last < alternative - 1);
        last = alternative - 1;
        keyLines.push_back(last << 32 | offset);
        if (keyLines.size() == thinAt) {
            byIndex();
            thinAt = std::max(kThinFrom, 2 * keyLines.size());
            last = keyLines.back() >> 32;
            ordered = true;
        }
    }
    if (!ordered) {
        byIndex();
    }
}

// The text a read of the key of an entry of FindKeyLines gives.
std::string_view TextOfKeyLine(const TKeyListView& lines, std::uint64_t keyLine) {
    return ValueAsRead(lines.StringAt(static_cast<std::uint32_t>(keyLine & 0xFFFFFFFFu)));
}

// The bytes at p as one unsigned integer of their size.
template <typename TWord> TWord LoadWord(const char* p) {
    TWord word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// a == b for the short texts of slots and the names of sections, compared in place: a call
// of the library's comparison costs more than the bytes. A few words, the last of them
// overlapping the one before where the size is not a multiple of theirs, all within both.
[[gnu::always_inline]] inline bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) {
        return false;
    }
    const char* x = a.data();
    const char* y = b.data();
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (LoadWord<std::uint64_t>(x + at) != LoadWord<std::uint64_t>(y + at)) {
                return false;
            }
        }
        return LoadWord<std::uint64_t>(x + size - 8) == LoadWord<std::uint64_t>(y + size - 8);
    }
    if (size >= 4) {
        return LoadWord<std::uint32_t>(x) == LoadWord<std::uint32_t>(y) &&
               LoadWord<std::uint32_t>(x + size - 4) == LoadWord<std::uint32_t>(y + size - 4);
    }
    if (size >= 2) {
        return LoadWord<std::uint16_t>(x) == LoadWord<std::uint16_t>(y) &&
               x[size - 1] == y[size - 1];
    }
    return size == 0 || x[0] == y[0];
}

// The different texts among a few. Most slots hold a handful: compared pairwise, they cost a
// kind of a million slots less than anything set aside for them.
class TFewTexts {
public:
    static constexpr std::size_t kRoom = 9;

    // Adds text unless it is among those added; at most kRoom different ones.
    void Add(std::string_view text) {
        std::size_t seen = 0;
        while (seen < FCount && !SameBytes({FTexts[seen].Data, FTexts[seen].Size}, text)) {
            ++seen;
        }
        if (seen == FCount) {
            FTexts[FCount++] = {text.data(), text.size()};
        }
    }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(FCount); }

private:
    // Left unset until written: clearing them would cost a slot more than comparing.
    struct TText {
        const char* Data;
        std::size_t Size;
    };
    TText FTexts[kRoom];
    std::size_t FCount = 0;
};

// How many different texts the key lines of a slot's entries in keyLines (those FindKeyLines
// gives for `alternatives`) can add: theirs, and the empty text when a key a draw can name
// is missing.
std::uint32_t DifferentTexts(const TKeyListView& keys, std::uint32_t alternatives,
                             std::span<const std::uint64_t> keyLines) {
    const bool missing = keyLines.size() < alternatives;
    if (keyLines.size() < TFewTexts::kRoom) {
        TFewTexts texts;
        if (missing) {
            texts.Add({});
        }
        for (const std::uint64_t keyLine : keyLines) {
            texts.Add(TextOfKeyLine(keys, keyLine));
        }
        return texts.Count();
    }
    TDistinctTexts seen;
    std::uint32_t different = missing && seen.Add({}) ? 1 : 0;
    for (const std::uint64_t keyLine : keyLines) {
        different += seen.Add(TextOfKeyLine(keys, keyLine)) ? 1 : 0;
    }
    return different;
}

// The alternatives a draw of a slot whose count reads as `count` can name (1 for 0, which
// draws nothing and reads the key "1" all the same).
std::uint32_t AlternativesOfCount(std::int32_t count) {
    return count != 0 ? DrawnAlternatives(count) : 1;
}

// How many different texts each slot can add, read as a press reads it: its count as
// FindKeyAt reads the count key in the slot's section (moving the cursor there), then the
// first line of each key a draw can name.
class TSlotTextCounter {
public:
    explicit TSlotTextCounter(TCoolIni& ini) : FIni(ini) {}

    // The texts of the slot whose section is at position section.
    std::uint32_t Read(std::int32_t section) {
        const TKeyListView keys = FIni.SectionKeys(section);
        if (keys.Count() > kFewLines) {
            FFollowing = -1;
            const TCoolIni::TFoundKey count = FIni.FindKeyAt(section, FCountKey);
            const std::uint32_t alternatives = AlternativesOfCount(count.Integer(0));
            FindKeyLines(count.Keys, alternatives, FKeyLines);
            return DifferentTexts(count.Keys, alternatives, FKeyLines);
        }
        FIni.MoveCursorTo(section);
        // The key lines of sections that follow one another follow one another too: a
        // walk over slots in order goes on from one section's lines to the next one's. A
        // section without lines gives it no line to start from.
        const bool follows = section == FFollowing;
        if (!follows) {
            FLines = keys.Offsets();
        }
        FFollowing = follows || keys.Count() > 0 ? section + 1 : -1;
        return FewLines(keys);
    }

private:
    // Most slots have a few lines, far fewer than a store looks at before it indexes a
    // section's keys: one walk over them finds the count's line (the first whose key
    // matches, as the store's own walk would) and the keys of the alternatives together.
    static constexpr std::int32_t kFewLines = 8;
    // Of a size known here, which a match of each line compares in a few steps.
    static constexpr std::string_view kCount = kCountKey;

    std::uint32_t FewLines(const TKeyListView& keys) {
        const char* text = keys.Text().data();
        const std::size_t size = keys.Text().size();
        const TTextFolding* folding = keys.KeyFolding();
        // By line, the alternative's index << 32 | where its "=" stands.
        std::array<std::uint64_t, kFewLines> named;
        std::size_t namedCount = 0;
        std::string_view count;
        bool counted = false;
        for (std::int32_t line = 0; line < keys.Count(); ++line) {
            const std::uint32_t offset = FLines.Next();
            const std::string_view rest(text + offset, size - offset);
            std::size_t keySize = 0;
            if (const std::uint64_t alternative = AlternativeOfKeyLine(rest, keySize);
                alternative != 0) {
                named[namedCount++] = (alternative - 1) << 32 | (offset + keySize);
            } else if (!counted && LineHasKey(rest, kCount, folding)) {
                counted = true;
                count = ValueAfterEquals(rest.data() + kCount.size());
            }
        }
        // A missing or empty count reads as 0, as StrToIntOrDefault gives it.
        const std::uint32_t alternatives = AlternativesOfCount(StrToIntOrDefault(count, 0));
        // The first line of each key a draw can name, as FindKeyLines keeps them, and
        // the different texts among them.
        TFewTexts texts;
        std::uint32_t present = 0;
        for (std::size_t i = 0; i < namedCount; ++i) {
            const std::uint64_t index = named[i] >> 32;
            bool first = index < alternatives;
            for (std::size_t j = 0; j < i && first; ++j) {
                first = named[j] >> 32 != index;
            }
            if (first) {
                ++present;
                texts.Add(ValueAfterEquals(text + static_cast<std::uint32_t>(named[i])));
            }
        }
        if (present < alternatives) {
            texts.Add({});
        }
        return texts.Count();
    }

    TCoolIni& FIni;
    const std::string FCountKey = kCountKey;
    std::vector<std::uint64_t> FKeyLines;
    TKeyLineCursor FLines;
    // The section whose first line FLines gives next, -1 for none.
    std::int32_t FFollowing = -1;
};

// "k.s" made "k.(s + 1)": the last number of a section name written by SlotSectionName, one
// up, in place.
void NextSlotName(std::string& name) {
    std::size_t at = name.size();
    while (name[at - 1] == '9') {
        name[--at] = '0';
    }
    if (name[at - 1] == '.') {
        name.insert(at, 1, '1');
    } else {
        ++name[at - 1];
    }
}

// Calls read(s, section) for every slot s a press of `kind` reads, in slot order, with the
// position of the section the press's search finds for it; kindCount is the kind's count as
// read with the cursor put back, where the reads of the slots begin. read(s, section) must
// move the cursor to section, as the press's read of the slot's count does: the search for
// the next slot starts there.
template <typename TRead>
void ReadSlots(TCoolIni& ini, const TSectionNumbers& numbers, std::int32_t kind,
               const TCoolIni::TFoundKey& kindCount, TRead&& read) {
    const std::int32_t slotCount = kindCount.Integer(0);
    if (slotCount < 1) {
        return;
    }
    // A press asks for k.1, k.2, ... in turn, and a search finds the first section of the
    // name at or after the cursor, which stands on the kind's section or the last slot's,
    // neither of them named so. While the section after the cursor bears the next name, that
    // is the section found: a base that lists its slots in order is read in one walk,
    // without gathering the numbers of its sections. Their names are digits and ".", which
    // no folding of case touches: equal bytes are the store's match.
    const std::int32_t sections = ini.SectionCount();
    std::int32_t cursor = kindCount.Section;
    std::string name = SlotSectionName(kind, 1);
    std::int32_t slot = 1;
    for (;
         slot <= slotCount && cursor + 1 < sections && SameBytes(ini.SectionName(cursor + 1), name);
         ++slot) {
        ++cursor;
        read(slot, cursor);
        if (slot < slotCount) {
            NextSlotName(name);
        }
    }
    if (slot > slotCount) {
        return;
    }
    // Elsewhere only the numbers the base holds: a slot it lacks is read to no effect, and a
    // count of billions names few sections.
    const std::span<const TSectionNumbers::TSlotSection> rest = numbers.Slots(kind, slotCount);
    const auto from = std::lower_bound(rest.begin(), rest.end(), slot,
                                       [](const TSectionNumbers::TSlotSection& section,
                                          std::int32_t s) { return section.Slot < s; });
    for (auto section = from; section != rest.end(); ++section) {
        // A slot borne by several sections is found by the search from the cursor.
        read(section->Slot, section->Section >= 0
                                ? section->Section
                                : ini.FindSection(SlotSectionName(kind, section->Slot)));
    }
}

} // namespace

TCoolIni OpenBase(const std::string& baseFile) {
    return OpenStore(baseFile, kBaseOptions);
}

bool BaseRefused(const TCoolIni& base) {
    return base.LoadStatus() != TLoadStatus::Loaded && base.LoadStatus() != TLoadStatus::Missing;
}

TCatalogue ReadCatalogue(const std::string& baseFile) {
    TCoolIni ini = OpenBase(baseFile);
    return ReadCatalogue(ini);
}

TCatalogue ReadCatalogue(TCoolIni& ini) {
    TCatalogue catalogue;
    const TCoolIni::TFoundKey kinds = ini.FindKey(kConfigSection, kCountKey);
    catalogue.KindCount = kinds.Integer(0);
    catalogue.ConfigSection = kinds.Section;
    const std::int32_t entries = std::min(catalogue.KindCount, kMaxCatalogue);
    if (entries < 1) {
        return catalogue;
    }
    // Most entries of a large count name no kind present: fill them in one go and
    // read only the kinds whose sections exist.
    catalogue.Names.assign(static_cast<std::size_t>(entries), std::string(kNoName));
    catalogue.Sections.assign(static_cast<std::size_t>(entries), -1);
    for (const std::int32_t kind : PresentNumbers(ini, "", entries)) {
        const TCoolIni::TFoundKey name = ini.FindKey(KindSectionName(kind), kNameKey);
        const auto entry = static_cast<std::size_t>(kind - 1);
        catalogue.Names[entry] = name.Found() ? std::string(name.Value) : kNoName;
        catalogue.Sections[entry] = name.Section;
    }
    return catalogue;
}

TSectionNumbers::TSectionNumbers(const TCoolIni& base) : FBase(&base) {
}

TSectionNumbers::TSectionNumbers(const TCoolIni& base, std::int32_t kind)
    : FBase(&base), FOnlyKind(kind) {
}

void TSectionNumbers::AddAll(std::string_view prefix, const std::int32_t* onlyKind) const {
    const TCoolIni& base = *FBase;
    // Room for every section, which a base of many slots mostly names so: one array, of
    // which only the part written to is ever touched.
    FSlots.reserve(static_cast<std::size_t>(base.SectionCount()));
    for (std::int32_t i = 0; i < base.SectionCount(); ++i) {
        const std::string_view name = base.SectionName(i);
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::size_t dot = name.find('.');
        std::int32_t kind = 0;
        if (dot == std::string_view::npos || !ParseKindNumber(name.substr(0, dot), kind) ||
            (onlyKind != nullptr && kind != *onlyKind)) {
            continue;
        }
        const std::int32_t slot =
            PlainNumberUpTo(name.substr(dot + 1), std::numeric_limits<std::int32_t>::max());
        if (slot > 0) {
            FSlots.push_back({kind, slot, i});
        }
    }
    // A base mostly lists its slots in order: the sort is then one look.
    const auto before = [](const TSlotSection& a, const TSlotSection& b) {
        return a.Kind != b.Kind ? a.Kind < b.Kind : a.Slot < b.Slot;
    };
    if (!std::is_sorted(FSlots.begin(), FSlots.end(), before)) {
        std::sort(FSlots.begin(), FSlots.end(), before);
    }
    // A slot borne by several sections keeps one entry, which leaves the search to a read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        if (kept > 0 && !before(FSlots[kept - 1], FSlots[i])) {
            FSlots[kept - 1].Section = -1;
            continue;
        }
        if (FKinds.empty() || FKinds.back().Kind != FSlots[i].Kind) {
            FKinds.push_back({FSlots[i].Kind, kept, kept});
        }
        FSlots[kept++] = FSlots[i];
        FKinds.back().End = kept;
    }
    FSlots.resize(kept);
}

std::span<const TSectionNumbers::TSlotSection> TSectionNumbers::Slots(std::int32_t kind,
                                                                      std::int32_t limit) const {
    if (!FGathered) {
        FGathered = true;
        if (FOnlyKind) {
            AddAll(KindSectionName(*FOnlyKind) + '.', &*FOnlyKind);
        } else {
            AddAll({}, nullptr);
        }
    }
    const auto found = std::lower_bound(
        FKinds.begin(), FKinds.end(), kind,
        [](const TKindSlots& slots, std::int32_t wanted) { return slots.Kind < wanted; });
    if (found == FKinds.end() || found->Kind != kind) {
        return {};
    }
    const auto begin = FSlots.begin() + static_cast<std::ptrdiff_t>(found->Begin);
    const auto end = std::upper_bound(
        begin, FSlots.begin() + static_cast<std::ptrdiff_t>(found->End), limit,
        [](std::int32_t wanted, const TSlotSection& slot) { return wanted < slot.Slot; });
    return {begin, end};
}

TKindPlan TKindPlan::Read(TCoolIni& ini, const TSectionNumbers& numbers, std::int32_t kind,
                          TContent content) {
    TKindPlan plan;
    plan.FKind = kind;
    plan.FContent = content;
    ini.ResetCursor();
    const TCoolIni::TFoundKey slotCount = ini.FindKey(KindSectionName(kind), kCountKey);
    plan.FSlotCount = slotCount.Integer(0);
    plan.FKindSection = slotCount.Section;
    // A kind may have a million slots: no growing and copying on the way, unless its count
    // claims more slots than the base has sections.
    if (plan.FSlotCount >= 1 && plan.FSlotCount <= ini.SectionCount()) {
        const auto slots = static_cast<std::size_t>(plan.FSlotCount);
        plan.FSlots.reserve(slots);
        plan.FPickers.reserve(content == TContent::Texts ? slots : 0);
    }
    const std::string countKey = kCountKey;
    std::vector<std::uint64_t> keyLines;
    ReadSlots(ini, numbers, kind, slotCount, [&](std::int32_t slot, std::int32_t section) {
        const TCoolIni::TFoundKey count = ini.FindKeyAt(section, countKey);
        plan.FSlots.push_back({slot, count.Section, count.Integer(0)});
        if (content == TContent::Texts) {
            plan.ReadTexts(count, keyLines);
        }
    });
    plan.Finish();
    return plan;
}

std::int32_t ReadSlotTextCounts(TCoolIni& ini, const TSectionNumbers& numbers, std::int32_t kind,
                                TSlotTextsProc add, void* context) {
    ini.ResetCursor();
    const TCoolIni::TFoundKey slotCount = ini.FindKey(KindSectionName(kind), kCountKey);
    TSlotTextCounter texts(ini);
    ReadSlots(ini, numbers, kind, slotCount, [&](std::int32_t slot, std::int32_t section) {
        add(context, slot, texts.Read(section));
    });
    return slotCount.Integer(0);
}

TKindPlan::TPiece TKindPlan::AddText(std::string_view text) {
    const TPiece piece{static_cast<std::uint32_t>(FBytes.size()),
                       static_cast<std::uint32_t>(text.size())};
    FBytes.append(text);
    return piece;
}

void TKindPlan::ReadTexts(const TCoolIni::TFoundKey& countKey,
                          std::vector<std::uint64_t>& keyLines) {
    const std::int32_t count = countKey.Integer(0);
    TPicker picker;
    picker.Draws = count != 0;
    picker.Modulus = AlternativesOfCount(count);
    picker.Reciprocal = std::numeric_limits<std::uint64_t>::max() / picker.Modulus + 1;
    const TKeyListView lines = countKey.Keys;
    FindKeyLines(lines, picker.Modulus, keyLines);
    const auto textOf = [&](std::uint64_t keyLine) {
        return AddText(TextOfKeyLine(lines, keyLine));
    };
    // Where the keys present cover much of what a draw can name, a table by index; else
    // only the keys present, and the empty text between them.
    if (picker.Modulus <= 2 * keyLines.size() + 2) {
        picker.First = static_cast<std::uint32_t>(FPieces.size());
        picker.Size = picker.Modulus;
        FPieces.resize(FPieces.size() + picker.Modulus);
        for (const std::uint64_t keyLine : keyLines) {
            FPieces[picker.First + (keyLine >> 32)] = textOf(keyLine);
        }
    } else {
        picker.Dense = false;
        picker.First = static_cast<std::uint32_t>(FSparse.size());
        picker.Size = static_cast<std::uint32_t>(keyLines.size());
        for (const std::uint64_t keyLine : keyLines) {
            FSparse.push_back({static_cast<std::uint32_t>(keyLine >> 32), textOf(keyLine)});
        }
    }
    if (!picker.Draws) {
        picker.Size = 1;
    }
    FPickers.push_back(picker);
}

void TKindPlan::Finish() {
    FMaxLength = 0;
    for (const TPicker& picker : FPickers) {
        std::uint32_t longest = 0;
        for (std::uint32_t i = 0; i < picker.Size; ++i) {
            longest = std::max(longest, picker.Dense ? FPieces[picker.First + i].Length
                                                     : FSparse[picker.First + i].Piece.Length);
        }
        FMaxLength += longest;
    }
    FBytes.append(kWriteSlack, '\0');
}

TKindPlan::TPiece TKindPlan::Pick(const TPicker& picker, std::uint32_t index) const {
    if (picker.Dense) {
        return FPieces[picker.First + index];
    }
    const auto begin = FSparse.begin() + picker.First;
    const auto end = begin + picker.Size;
    const auto found = std::lower_bound(
        begin, end, index, [](const TSparseText& text, std::uint32_t i) { return text.Index < i; });
    return found != end && found->Index == index ? found->Piece : TPiece{};
}

std::uint64_t TKindPlan::DrawsPerPhrase() const {
    return static_cast<std::uint64_t>(std::count_if(
        FSlots.begin(), FSlots.end(), [](const TSlot& slot) { return slot.Count != 0; }));
}

template <typename TAdd> void TKindPlan::ForEachText(std::size_t slot, TAdd&& add) const {
    const TPicker& picker = FPickers.at(slot);
    if (picker.Dense) {
        for (std::uint32_t i = 0; i < picker.Size; ++i) {
            add(TextOf(FPieces[picker.First + i]));
        }
        return;
    }
    std::uint32_t expected = 0;
    for (std::uint32_t i = 0; i < picker.Size; ++i) {
        const TSparseText& text = FSparse[picker.First + i];
        if (text.Index > expected) {
            add({}); // a key between these two is missing
        }
        add(TextOf(text.Piece));
        expected = text.Index + 1;
    }
    if (expected < picker.Modulus) {
        add({});
    }
}

std::vector<std::string_view> TKindPlan::DistinctTexts(std::size_t slot) const {
    std::vector<std::string_view> texts;
    TDistinctTexts seen;
    ForEachText(slot, [&](std::string_view text) {
        if (seen.Add(text)) {
            texts.push_back(text);
        }
    });
    return texts;
}

std::uint64_t TKindPlan::DistinctTextCount(std::size_t slot) const {
    // Most slots hold a handful of texts, each in the table: compared pairwise in place,
    // they cost a kind of a million slots less than anything kept aside.
    if (const TPicker& picker = FPickers.at(slot); picker.Dense && picker.Size <= 8) {
        const TPiece* pieces = FPieces.data() + picker.First;
        std::uint64_t count = 0;
        for (std::uint32_t i = 0; i < picker.Size; ++i) {
            std::uint32_t j = 0;
            while (j < i && TextOf(pieces[j]) != TextOf(pieces[i])) {
                ++j;
            }
            count += j == i ? 1 : 0;
        }
        return count;
    }
    std::uint64_t count = 0;
    TDistinctTexts seen;
    ForEachText(slot, [&](std::string_view text) { count += seen.Add(text) ? 1 : 0; });
    return count;
}

void TKindPlan::ConvertTexts(std::string (*convert)(std::string_view)) {
    std::string bytes;
    bytes.swap(FBytes);
    const auto redo = [&](TPiece& piece) {
        piece = AddText(convert(std::string_view(bytes.data() + piece.Offset, piece.Length)));
    };
    for (TPiece& piece : FPieces) {
        redo(piece);
    }
    for (TSparseText& text : FSparse) {
        redo(text.Piece);
    }
    Finish();
}

char* TKindPlan::WritePhrase(TRandomSource& random, char* out) const {
    for (const TPicker& picker : FPickers) {
        TPiece piece;
        if (!picker.Draws) {
            piece = FPieces[picker.First];
        } else {
            const auto draw = static_cast<std::uint32_t>(random.DrawRandom());
            piece = Pick(picker, Remainder(draw, picker.Reciprocal, picker.Modulus));
        }
        // A fixed-size copy is one or two vector moves; the texts are short.
        if (piece.Length <= kWriteSlack) {
            std::memcpy(out, FBytes.data() + piece.Offset, kWriteSlack);
        } else {
            std::memcpy(out, FBytes.data() + piece.Offset, piece.Length);
        }
        out += piece.Length;
    }
    return out;
}

TKindPlan PlanKind(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind) {
    return TKindPlan::Read(base, numbers, kind, TKindPlan::TContent::Texts);
}

TKindPlan PlanKind(TCoolIni& base, std::int32_t kind) {
    return PlanKind(base, TSectionNumbers(base, kind), kind);
}

TKindPlan PlanKindShape(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind) {
    return TKindPlan::Read(base, numbers, kind, TKindPlan::TContent::Shape);
}

std::string MakePhrase(const TKindPlan& plan, TRandomSource& random) {
    std::string phrase(plan.MaxPhraseLength() + TKindPlan::kWriteSlack, '\0');
    phrase.resize(
        static_cast<std::size_t>(plan.WritePhrase(random, phrase.data()) - phrase.data()));
    return phrase;
}

std::string MakePhrase(const std::string& baseFile, std::int32_t kind, TRandomSource& random) {
    TCoolIni ini = OpenBase(baseFile);
    return MakePhrase(ini, kind, random);
}

std::string MakePhrase(TCoolIni& ini, std::int32_t kind, TRandomSource& random) {
    return ReadKindRule(ini, kind).MakePhrase(random);
}
