#include "uPhrases.h"

#include "Utcoolini.h"
#include "uKindRule.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace {

constexpr char kConfigSection[] = "Config";
constexpr char kCountKey[] = "Count";
constexpr char kNameKey[] = "name";

// The value of `text` when it is a positive number written the way std::to_string
// writes it (no sign, no leading zero) and no larger than `limit`; 0 otherwise.
std::int32_t PlainNumberUpTo(std::string_view text, std::int32_t limit) {
    if (text.empty() || text.size() > 10 || text.front() == '0') {
        return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > limit) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// The kind number `text` names when it is written as std::to_string writes an int32
// (negative ones and 0 included: a read may ask for any kind number).
bool ParseKindNumber(std::string_view text, std::int32_t& kind) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kind);
    return error == std::errc{} && end == text.data() + text.size() &&
           text == std::string_view(std::to_string(kind));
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

// The key a press asks for after drawing `index`: index + 1 as a 32-bit sum. It wraps to
// "-2147483648" for a count of -2147483648 and the draw 2147483647, as it always did.
std::string KeyOfIndex(std::uint32_t index) {
    return std::to_string(static_cast<std::int32_t>(index + 1u));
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

} // namespace

TCoolIni OpenBase(const std::string& baseFile) {
    return TCoolIni(baseFile, /*readOnly=*/true, /*showErrors=*/false, /*ignoreCase=*/true);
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
    catalogue.KindCount = ini.ReadInteger(kConfigSection, kCountKey, 0);
    // The same search again finds the same section and leaves the cursor where it is.
    catalogue.ConfigSection = ini.FindKey(kConfigSection, kCountKey).Section;
    const std::int32_t entries = std::min(catalogue.KindCount, kMaxCatalogue);
    if (entries < 1) {
        return catalogue;
    }
    // Most entries of a large count name no kind present: fill them in one go and
    // read only the kinds whose sections exist.
    catalogue.Names.assign(static_cast<std::size_t>(entries), std::string(kNoName));
    catalogue.Sections.assign(static_cast<std::size_t>(entries), -1);
    for (const std::int32_t kind : PresentNumbers(ini, "", entries)) {
        const std::string section = std::to_string(kind);
        const auto entry = static_cast<std::size_t>(kind - 1);
        catalogue.Names[entry] = ini.ReadString(section, kNameKey, kNoName);
        catalogue.Sections[entry] = ini.FindKey(section, kNameKey).Section;
    }
    return catalogue;
}

TSectionNumbers::TSectionNumbers(const TCoolIni& base) {
    for (std::int32_t i = 0; i < base.SectionCount(); ++i) {
        Add(base.SectionName(i), nullptr);
    }
}

TSectionNumbers::TSectionNumbers(const TCoolIni& base, std::int32_t kind) {
    const std::string prefix = std::to_string(kind) + '.';
    for (std::int32_t i = 0; i < base.SectionCount(); ++i) {
        const std::string_view name = base.SectionName(i);
        if (name.substr(0, prefix.size()) == prefix) {
            Add(name, &kind);
        }
    }
}

void TSectionNumbers::Add(std::string_view name, const std::int32_t* onlyKind) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return;
    }
    std::int32_t kind = 0;
    if (!ParseKindNumber(name.substr(0, dot), kind) || (onlyKind != nullptr && kind != *onlyKind)) {
        return;
    }
    const std::int32_t slot =
        PlainNumberUpTo(name.substr(dot + 1), std::numeric_limits<std::int32_t>::max());
    if (slot > 0) {
        FSlots[kind].push_back(slot);
    }
}

std::vector<std::int32_t> TSectionNumbers::Slots(std::int32_t kind, std::int32_t limit) const {
    const auto found = FSlots.find(kind);
    if (found == FSlots.end()) {
        return {};
    }
    std::vector<std::int32_t> numbers;
    for (const std::int32_t slot : found->second) {
        if (slot <= limit) {
            numbers.push_back(slot);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

TKindPlan TKindPlan::Read(TCoolIni& ini, const TSectionNumbers& numbers, std::int32_t kind,
                          bool texts) {
    TKindPlan plan;
    plan.FKind = kind;
    plan.FHasTexts = texts;
    ini.ResetCursor();
    const std::string kindSection = std::to_string(kind);
    plan.FSlotCount = ini.ReadInteger(kindSection, kCountKey, 0);
    plan.FKindSection = ini.FindKey(kindSection, kCountKey).Section;
    if (plan.FSlotCount >= 1) {
        const std::string prefix = kindSection + '.';
        for (const std::int32_t slot : numbers.Slots(kind, plan.FSlotCount)) {
            const std::string section = prefix + std::to_string(slot);
            const std::int32_t count = ini.ReadInteger(section, kCountKey, 0);
            plan.FSlots.push_back({slot, ini.FindKey(section, kCountKey).Section, count});
            if (texts) {
                plan.ReadTexts(ini, section, count);
            }
        }
    }
    plan.Finish();
    return plan;
}

TKindPlan::TPiece TKindPlan::AddText(std::string_view text) {
    const TPiece piece{static_cast<std::uint32_t>(FBytes.size()),
                       static_cast<std::uint32_t>(text.size())};
    FBytes.append(text);
    return piece;
}

void TKindPlan::ReadTexts(TCoolIni& ini, const std::string& section, std::int32_t count) {
    TPicker picker;
    picker.Draws = count != 0;
    // |count| without overflow: -2147483648 gives 2^31.
    picker.Modulus =
        count < 0 ? 0u - static_cast<std::uint32_t>(count) : static_cast<std::uint32_t>(count);
    if (!picker.Draws) {
        picker.Modulus = 1;
    }
    picker.Reciprocal = std::numeric_limits<std::uint64_t>::max() / picker.Modulus + 1;
    picker.First = static_cast<std::uint32_t>(FPieces.size());
    // Every read a press can make stays in the section its count came from: the cursor
    // stands on it, and the search starts there.
    const std::int32_t keys = ini.FindKey(section, kCountKey).Keys.Count();
    if (picker.Modulus <= 2u * static_cast<std::uint32_t>(keys) + 64u) {
        picker.Size = picker.Modulus;
        for (std::uint32_t index = 0; index < picker.Modulus; ++index) {
            FPieces.push_back(AddText(ini.ReadString(section, KeyOfIndex(index), "")));
        }
    } else {
        // A count far above the keys present: only the keys a draw can name hold a text,
        // and the store tells which of them a read finds.
        picker.Dense = false;
        picker.First = static_cast<std::uint32_t>(FSparse.size());
        const TKeyListView lines = ini.FindKey(section, kCountKey).Keys;
        std::vector<std::uint32_t> indexes;
        for (std::int32_t i = 0; i < lines.Count(); ++i) {
            const std::string_view line = lines.Strings(i);
            const std::string_view key =
                line.substr(0, line.size() - KeyLineValue(line).size() - 1);
            if (const std::int32_t n =
                    PlainNumberUpTo(key, std::numeric_limits<std::int32_t>::max());
                n > 0 && static_cast<std::uint32_t>(n) <= picker.Modulus) {
                indexes.push_back(static_cast<std::uint32_t>(n) - 1);
            } else if (picker.Modulus == 0x80000000u && key == "-2147483648") {
                indexes.push_back(0x7FFFFFFFu);
            }
        }
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (const std::uint32_t index : indexes) {
            FSparse.push_back({index, AddText(ini.ReadString(section, KeyOfIndex(index), ""))});
        }
        picker.Size = static_cast<std::uint32_t>(indexes.size());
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

std::vector<std::string_view> TKindPlan::DistinctTexts(std::size_t slot) const {
    const TPicker& picker = FPickers.at(slot);
    std::vector<std::string_view> texts;
    std::unordered_set<std::string_view> seen;
    const auto add = [&](std::string_view text) {
        if (seen.insert(text).second) {
            texts.push_back(text);
        }
    };
    if (picker.Dense) {
        for (std::uint32_t i = 0; i < picker.Size; ++i) {
            add(TextOf(FPieces[picker.First + i]));
        }
        return texts;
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
    return texts;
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
    return TKindPlan::Read(base, numbers, kind, /*texts=*/true);
}

TKindPlan PlanKind(TCoolIni& base, std::int32_t kind) {
    return PlanKind(base, TSectionNumbers(base, kind), kind);
}

TKindPlan PlanKindShape(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind) {
    return TKindPlan::Read(base, numbers, kind, /*texts=*/false);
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
