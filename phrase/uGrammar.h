#pragma once

#include "uFastDivision.h"
#include "uGrammarFinding.h"
#include "uRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class TListLibrary;
class TCoolIni;

// A set of marks, one bit a mark of the kind's reach (at most kMaxMarks).
struct TMarks {
    std::array<std::uint64_t, 4> Words{};

    void Set(std::int32_t mark) {
        Words[static_cast<std::size_t>(mark) / 64] |= std::uint64_t{1}
                                                      << (static_cast<unsigned>(mark) % 64);
    }
    bool Has(std::int32_t mark) const {
        return (Words[static_cast<std::size_t>(mark) / 64] >> (static_cast<unsigned>(mark) % 64) &
                1u) != 0;
    }
    void Add(const TMarks& other) {
        for (std::size_t i = 0; i < Words.size(); ++i) {
            Words[i] |= other.Words[i];
        }
    }
    TMarks Within(const TMarks& mask) const {
        TMarks result;
        for (std::size_t i = 0; i < Words.size(); ++i) {
            result.Words[i] = Words[i] & mask.Words[i];
        }
        return result;
    }
    bool HasAll(const TMarks& wanted) const {
        std::uint64_t missing = 0;
        for (std::size_t i = 0; i < Words.size(); ++i) {
            missing |= wanted.Words[i] & ~Words[i];
        }
        return missing == 0;
    }
    bool HasNone(const TMarks& unwanted) const {
        std::uint64_t common = 0;
        for (std::size_t i = 0; i < Words.size(); ++i) {
            common |= unwanted.Words[i] & Words[i];
        }
        return common == 0;
    }
    bool Empty() const { return (Words[0] | Words[1] | Words[2] | Words[3]) == 0; }
    friend bool operator==(const TMarks&, const TMarks&) = default;
};

// One level-2 kind compiled against a loaded base: its template, the lists it reaches with
// their alternatives, weights, marks and forms, resolved to indexes, so that phrases are
// made without reading the base again. Made by BuildGrammar. A grammar with a finding that
// refuses (Refused) makes no phrase: WritePhrase is not to be called on it.
class TGrammar {
public:
    // A reference: the list, and the form it takes the list in (-1: the current form).
    struct TRef {
        std::uint32_t List = 0;
        std::int32_t Form = -1;
    };
    // Refs references between Refs + 1 literals: Literal(Lit + i), References()[Ref + i].
    struct TTemplate {
        std::uint32_t Lit = 0;
        std::uint32_t Ref = 0;
        std::uint32_t Refs = 0;
    };
    struct TAlternative {
        std::uint32_t Weight = 100; // in hundredths
        // Its texts: TextOf(Text + position), one a form or one for every form.
        std::uint32_t Text = 0;
        std::uint32_t Texts = 1;
        std::int32_t Switch = -1; // the form >form switches to; -1 without
        TMarks Sets;
        TMarks Needs;
        TMarks Forbids;
        // Where it stands: its section and its position among the section's key lines.
        std::int32_t Section = -1;
        std::int32_t Key = -1;
    };
    struct TList {
        std::string Name;
        std::int32_t Section = -1;
        // Alternatives()[First ... First + Count - 1].
        std::uint32_t First = 0;
        std::uint32_t Count = 0;
        // Some alternative has ? or ! marks; Tested: all the marks they test.
        bool Limited = false;
        TMarks Tested;
        // Some alternative has a text a form.
        bool ManyTexts = false;
        // Bit f: the list declares the kind's form f.
        std::uint64_t Declares = 0;
        // Which text of an alternative of many the form f takes: FormSlot(list, f).
        std::uint32_t FormSlots = 0;
        // The picker of a list without limits.
        std::uint32_t Picker = 0;
    };

    std::int32_t Kind() const { return FKind; }
    // Where its Phrase= stands: the kind's section and the key's position in it.
    std::int32_t Section() const { return FSection; }
    std::int32_t PhraseKey() const { return FPhraseKey; }
    bool Refused() const { return FRefused; }
    // What the build found, in line order: the first refusing one is why it refused.
    const std::vector<TGrammarFinding>& Findings() const { return FFindings; }
    const TGrammarFinding* Refusal() const;
    // The references of the kind's Phrase=.
    std::uint32_t Slots() const { return FSlots; }
    // The sections of the lists it reaches, also when refused (as far as names lead).
    const std::vector<std::int32_t>& ReachedSections() const { return FReachedSections; }

    // The longest phrase it can make, in bytes.
    std::size_t MaxPhraseLength() const { return FMaxLength; }
    // Bytes WritePhrase may write past the phrase's end.
    static constexpr std::size_t kWriteSlack = 32;
    // Makes one phrase at out, which has room for MaxPhraseLength() + kWriteSlack bytes,
    // and returns its end. One draw a choice, as the base format's rule says.
    char* WritePhrase(TRandomSource& random, char* out) const;
    // Replaces every literal by convert(literal), such as its UTF-8 form.
    void ConvertTexts(std::string (*convert)(std::string_view));

    // --- The compiled form, for counting and checking.
    std::uint32_t Root() const { return FRoot; }
    std::int32_t StartForm() const { return FStartForm; }
    const TMarks& StartMarks() const { return FStartMarks; }
    const std::vector<TList>& Lists() const { return FLists; }
    const std::vector<TAlternative>& Alternatives() const { return FAlternatives; }
    const std::vector<TTemplate>& Templates() const { return FTemplates; }
    const std::vector<TRef>& References() const { return FRefs; }
    std::string_view Literal(std::uint32_t lit) const {
        return {FBytes.data() + FLits[lit].Offset, FLits[lit].Length};
    }
    // The template of an alternative's text in the form form (-1: none).
    std::uint32_t TextOf(const TAlternative& alternative, const TList& list,
                         std::int32_t form) const {
        return FAltTexts[alternative.Text +
                         (alternative.Texts == 1 ? 0 : FFormSlots[list.FormSlots + form + 1])];
    }
    // The names of the kind's forms and marks, by index.
    const std::vector<std::string>& FormNames() const { return FFormNames; }
    const std::vector<std::string>& MarkNames() const { return FMarkNames; }

private:
    friend TGrammar BuildGrammar(TListLibrary&, std::int32_t, std::int32_t);
    friend class TGrammarBuilder;

    struct TPiece {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    // The alternatives a choice picks from, in file order, with their running weight sums:
    // FPickAlts[First ...] and FPickSums[First ...]. Uniform: every weight equals it, so the
    // pick is a quotient and needs no sums; 0 when they differ.
    struct TPicker {
        std::uint32_t First = 0;
        std::uint32_t Count = 0;
        TFastDivisor Total;
        std::uint32_t Uniform = 0;
        TFastDivisor Step;
    };
    // A picker kept for a limited list in one state of its tested marks.
    struct TCachedPicker {
        TMarks Key;
        TPicker Picker;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    char* Expand(std::uint32_t text, std::int32_t& form, TMarks& marks, TRandomSource& random,
                 char* out) const;
    char* Choose(std::uint32_t list, std::int32_t& form, TMarks& marks, TRandomSource& random,
                 char* out) const;
    // Appends the picker of the list's alternatives allowed under marks (all of them for
    // null) to the picker entries.
    TPicker MakePicker(const TList& list, const TMarks* marks) const;
    // The alternative a draw picks: by a picker, or among a limited list's allowed
    // alternatives under marks; kNone when none is allowed.
    std::uint32_t Pick(const TPicker& picker, std::uint32_t draw) const;
    std::uint32_t PickLimited(std::uint32_t list, const TMarks& marks, std::uint32_t draw) const;
    char* Put(std::uint32_t lit, char* out) const {
        const TPiece piece = FLits[lit];
        // A fixed-size copy is one or two vector moves; the texts are short.
        if (piece.Length <= kWriteSlack) {
            std::memcpy(out, FBytes.data() + piece.Offset, kWriteSlack);
        } else {
            std::memcpy(out, FBytes.data() + piece.Offset, piece.Length);
        }
        return out + piece.Length;
    }
    // Pickers of the lists without limits, the bytes' slack and the longest phrase.
    void Finish();

    std::int32_t FKind = 0;
    std::int32_t FSection = -1;
    std::int32_t FPhraseKey = -1;
    bool FRefused = false;
    std::uint32_t FSlots = 0;
    std::vector<std::int32_t> FReachedSections;
    std::vector<TGrammarFinding> FFindings;
    std::uint32_t FRoot = 0;
    std::int32_t FStartForm = -1;
    TMarks FStartMarks;
    std::vector<TList> FLists;
    std::vector<TAlternative> FAlternatives;
    std::vector<std::uint32_t> FAltTexts;
    std::vector<std::uint8_t> FFormSlots;
    std::vector<TTemplate> FTemplates;
    std::vector<TRef> FRefs;
    std::vector<TPiece> FLits;
    // Every literal, one after another, and kWriteSlack readable bytes after the last.
    std::string FBytes;
    std::vector<TPicker> FPickers;
    // Limited lists' pickers join these as the states they meet come up, within a bound.
    mutable std::vector<std::uint32_t> FPickAlts;
    mutable std::vector<std::uint32_t> FPickSums;
    mutable std::vector<std::vector<TCachedPicker>> FCache;
    std::vector<std::string> FFormNames;
    std::vector<std::string> FMarkNames;
    std::size_t FMaxLength = 0;
};

// Compiles kind `kind`, whose section (at position kindSection of the library's base) holds
// Phrase=: the kind and every list it reaches. Mistakes are findings of the grammar; one
// that refuses leaves it Refused. Bounded by uGrammarLimits.h whatever the base holds.
TGrammar BuildGrammar(TListLibrary& lists, std::int32_t kindSection, std::int32_t kind);
