#pragma once

#include "Ucasefold.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The names of positions 0..count-1, as an index reads them: At(Context, position).
struct TNameList {
    const void* Context = nullptr;
    std::string_view (*At)(const void* context, std::uint32_t position) = nullptr;

    std::string_view operator()(std::uint32_t position) const { return At(Context, position); }
};

// Positions 0..count-1 by name, folded as folding says: for a name, the positions that
// bear it. One open-addressing table, at most half full, sized by the number of distinct
// names (a section of ten million lines of one key makes a table of one), of slots that
// hold 32 bits of the name's hash and an entry: a position + 1 for a name borne once (or
// whose first bearer is all a lookup wants), or a group of positions for a name borne more
// often. A lookup touches the table and the name it finds, which the read touches anyway:
// in a base of 100 000 sections each further array visited at random costs a cache miss.
//
// Names are hashed with SipHash-1-3, keyed once per process from the system's random
// source: a base cannot be written to make names collide.
class TNameIndex {
public:
    // What lookups are answered with.
    enum class TKeep : std::uint8_t {
        AllPositions,  // every bearer, for a search that starts at a cursor
        FirstPosition, // the first bearer only
    };

    // names: the names of positions 0..count-1; the same list must be passed to Find.
    TNameIndex(std::uint32_t count, TCaseFolding folding, const TNameList& names, TKeep keep);

    // The first position at or after from that bears name, else the first position bearing
    // it at all (the search wraps round); -1 when none does. With FirstPosition kept, the
    // first bearer whatever from says.
    std::int32_t Find(std::string_view name, std::uint32_t from, const TNameList& names) const;

    // True when no other position bears the name of this one (AllPositions only).
    bool Unique(std::uint32_t position) const {
        return ((FUnique[position / 64] >> (position % 64)) & 1) != 0;
    }

private:
    static constexpr std::uint32_t kGroup = 0x80000000u;

    struct TSlot {
        std::uint32_t Tag = 0;
        std::uint32_t Entry = 0; // 0 when free
    };

    std::uint64_t Hash(std::string_view name) const;
    // While the index is built: the slot that holds the name (of that hash), or the free
    // slot where it goes. Entries then hold a name's number + 1.
    std::size_t Probe(std::uint64_t hash, std::string_view name, const TNameList& names,
                      const std::vector<std::uint32_t>& firstOf) const;
    // Makes the table `slots` slots (a power of two), placing each name by its hash as
    // kept in hashOf (by the name's number): the names themselves lie all over the text,
    // and reading them again would cost a cache miss each.
    void Rehash(std::size_t slots, const std::vector<std::uint64_t>& hashOf);

    TCaseFolding FFolding;
    std::vector<TSlot> FSlots;
    std::vector<std::uint64_t> FUnique;
    std::vector<std::uint32_t> FGroupStart; // per group: where its positions begin
    std::vector<std::uint32_t> FPositions;
};
