#pragma once

#include "Utcoolini.h"
#include "uRandom.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "Без названия" in Windows-1251, the code page of the base and of the program's own texts.
inline constexpr char kNoName[] = "\xC1\xE5\xE7 \xED\xE0\xE7\xE2\xE0\xED\xE8\xFF";

// The most kind names a catalogue holds. A base claiming more kinds than this
// (a typo such as Count=2147483647) would otherwise make billions of entries.
inline constexpr std::int32_t kMaxCatalogue = 100000;

struct TCatalogue {
    // The kind count as the base states it, before the cap.
    std::int32_t KindCount = 0;
    // Entry i names kind i + 1; at most kMaxCatalogue entries.
    std::vector<std::string> Names;
    // Where the reads went, for tools that point at lines: the section the kind count
    // was read from (-1 when none), and for entry i the section its name was looked up
    // in (-1 when the base has no section of that kind).
    std::int32_t ConfigSection = -1;
    std::vector<std::int32_t> Sections;
};

// The one way the program opens bases: read-only, errors not shown (each front end says
// them its own way), names matched without regard to case.
inline constexpr TStoreOptions kBaseOptions{
    .ReadOnly = true, .ShowErrors = false, .IgnoreCase = true};

// The store over a base, opened with kBaseOptions. It reads the file as it stands now.
TCoolIni OpenBase(const std::string& baseFile);

// True when the base is there but could not be read (no permission, not a regular file,
// too large): the store is empty and its LoadFailure tells why.
bool BaseRefused(const TCoolIni& base);

// Reads the kind names of the base: one entry per kind number 1..KindCount (capped),
// kNoName where the kind or its name is missing. A missing base gives an empty catalogue.
// Reads with the store's cursor where it stands, as the window does over a fresh store.
TCatalogue ReadCatalogue(TCoolIni& base);
TCatalogue ReadCatalogue(const std::string& baseFile);

// The numbered sections of a base: for each kind k, the numbers s of the sections named
// k.s (written as the integer-to-text conversion writes numbers, so that a read can ask
// for them), and where they stand. Gathered in one pass over the section names when first
// asked for, so that planning every kind of a base costs one pass, not one a kind, and a
// kind whose slot sections follow one another in order (read without them) costs none.
// The store must outlive it and keep its content.
class TSectionNumbers {
public:
    // The slot sections of every kind.
    explicit TSectionNumbers(const TCoolIni& base);
    // The slot sections of one kind only.
    TSectionNumbers(const TCoolIni& base, std::int32_t kind);

    struct TSlotSection {
        std::int32_t Kind = 0;
        std::int32_t Slot = 0;
        // The store's position of the section k.s when no other section bears its name, so
        // that a read finds it wherever the cursor stands; -1 when several do.
        std::int32_t Section = -1;
    };
    // The sections named kind.s with s in 1..limit, by s ascending, each s once. Valid
    // while this lives.
    std::span<const TSlotSection> Slots(std::int32_t kind, std::int32_t limit) const;

private:
    // Adds the sections whose names start with prefix, of kind onlyKind alone when given.
    void AddAll(std::string_view prefix, const std::int32_t* onlyKind) const;

    const TCoolIni* FBase;
    std::optional<std::int32_t> FOnlyKind;
    // By kind ascending, the kind's slot sections FSlots[Begin, End).
    struct TKindSlots {
        std::int32_t Kind;
        std::size_t Begin;
        std::size_t End;
    };
    // Gathered by the first call of Slots.
    mutable bool FGathered = false;
    mutable std::vector<TKindSlots> FKinds;
    mutable std::vector<TSlotSection> FSlots;
};

// One kind's phrase rule resolved against a loaded base, so that phrases can be made
// without reading the base again. A press reads the kind's slot count, then for each slot
// its count and the drawn alternative. Which sections those reads find depends only on the
// reads before them (the store's cursor), never on the draws, so a plan resolves them all
// at once: its phrases are those of presses over a freshly opened store, draw for draw.
class TKindPlan {
public:
    // A slot whose section the base holds; the others add nothing and draw nothing.
    struct TSlot {
        std::int32_t Number = 0;   // s, of the section k.s
        std::int32_t Section = -1; // the store's position of the section a press reads
        std::int32_t Count = 0;    // the slot's count as read: not 0 draws, 0 takes key 1
    };

    std::int32_t Kind() const { return FKind; }
    // The store's position of the kind's section a press reads; -1 when none.
    std::int32_t KindSection() const { return FKindSection; }
    // The kind's slot count as read (S): slots 1..S are asked for.
    std::int32_t SlotCount() const { return FSlotCount; }
    // The slots a press reads, in slot order.
    const std::vector<TSlot>& Slots() const { return FSlots; }
    // True when the plan holds the texts (PlanKind), false for a shape alone
    // (PlanKindShape).
    bool HasTexts() const { return FContent == TContent::Texts; }
    // The draws one phrase takes: one a slot whose count is not 0.
    std::uint64_t DrawsPerPhrase() const;

    // The texts slot i of Slots() can add, each once, in the order of their first key.
    // A key asked for but missing adds the empty text, which then counts as one.
    std::vector<std::string_view> DistinctTexts(std::size_t slot) const;
    // DistinctTexts(slot).size(), without making the list.
    std::uint64_t DistinctTextCount(std::size_t slot) const;
    // The longest phrase the plan can make, in bytes.
    std::size_t MaxPhraseLength() const { return FMaxLength; }
    // Replaces every text by convert(text), such as its UTF-8 form.
    void ConvertTexts(std::string (*convert)(std::string_view));

    // Bytes WritePhrase may write past the phrase's end.
    static constexpr std::size_t kWriteSlack = 32;
    // Makes one phrase: writes it at out, which has room for MaxPhraseLength() + kWriteSlack
    // bytes, and returns its end. Draws exactly as a press does.
    char* WritePhrase(TRandomSource& random, char* out) const;

private:
    friend TKindPlan PlanKind(TCoolIni&, const TSectionNumbers&, std::int32_t);
    friend TKindPlan PlanKindShape(TCoolIni&, const TSectionNumbers&, std::int32_t);
    // What a plan reads of each slot besides its count.
    enum class TContent : std::uint8_t { Shape, Texts };
    static TKindPlan Read(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind,
                          TContent content);
    // Reads the texts of a slot from its count's section; keyLines is room to work in,
    // kept from slot to slot.
    void ReadTexts(const TCoolIni::TFoundKey& countKey, std::vector<std::uint64_t>& keyLines);
    void Finish();

    struct TPiece {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    // How a slot picks its text: from the draw's remainder by |Count| (Modulus), computed
    // as Lemire's "fastmod" (Reciprocal = 2^64 / Modulus, rounded up); either dense,
    // Pieces[First + index], or sparse, the sorted (index, piece) pairs Sparse[First,
    // First + Size) with the empty text between them. A slot that draws nothing takes
    // Pieces[First].
    struct TPicker {
        bool Draws = false;
        bool Dense = true;
        std::uint32_t Modulus = 1;
        std::uint64_t Reciprocal = 0;
        std::uint32_t First = 0;
        std::uint32_t Size = 0;
    };
    struct TSparseText {
        std::uint32_t Index;
        TPiece Piece;
    };

    TPiece Pick(const TPicker& picker, std::uint32_t index) const;
    // Calls add(text) for every text slot i can add, in the order of its first key, the
    // empty text of a missing key among them, repeats included.
    template <typename TAdd> void ForEachText(std::size_t slot, TAdd&& add) const;
    std::string_view TextOf(TPiece piece) const {
        return {FBytes.data() + piece.Offset, piece.Length};
    }
    TPiece AddText(std::string_view text);

    std::int32_t FKind = 0;
    std::int32_t FKindSection = -1;
    std::int32_t FSlotCount = 0;
    TContent FContent = TContent::Shape;
    std::vector<TSlot> FSlots;
    std::vector<TPicker> FPickers;
    std::vector<TPiece> FPieces;
    std::vector<TSparseText> FSparse;
    // Every text, one after another, and kWriteSlack readable bytes after the last.
    std::string FBytes;
    std::size_t FMaxLength = 0;
};

// The plan of a kind: with the store's cursor first put back where a fresh store has it,
// the reads of a press, every alternative a draw can pick included.
TKindPlan PlanKind(TCoolIni& base, std::int32_t kind);
TKindPlan PlanKind(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind);
// The same reads, keeping nothing a slot: calls add(context, s, texts) for every slot a
// press reads, in slot order, with its number s and how many different texts it can add
// (what DistinctTextCount says of the plan's slot); returns the kind's slot count as read.
// Enough to count the phrases of a kind of a million slots at the cost of reading them.
using TSlotTextsProc = void (*)(void* context, std::int32_t slot, std::uint64_t texts);
std::int32_t ReadSlotTextCounts(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind,
                                TSlotTextsProc add, void* context);
// The same reads of counts and sections only, without the texts: enough to know what a
// press reads, for tools that look at the base rather than make phrases.
TKindPlan PlanKindShape(TCoolIni& base, const TSectionNumbers& numbers, std::int32_t kind);

// Makes one phrase by the plan: one alternative per slot, joined with nothing in between;
// draws once per slot whose count is not 0.
std::string MakePhrase(const TKindPlan& plan, TRandomSource& random);

// Makes one phrase of kind `kind` from a freshly opened base: the kind's rule (ReadKindRule:
// its plan, or in a base of Level=2 its grammar), then one phrase by it. A missing or
// unreadable base, or a kind its grammar refuses, gives the empty phrase and draws nothing.
std::string MakePhrase(TCoolIni& base, std::int32_t kind, TRandomSource& random);
std::string MakePhrase(const std::string& baseFile, std::int32_t kind, TRandomSource& random);
