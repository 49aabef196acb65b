#include "Unameindex.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <random>

namespace {

// SipHash-1-3 of the folded bytes of a name, keyed once per process.
class TNameHasher {
public:
    TNameHasher() {
        std::uint64_t key[2] = {0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
        try {
            std::random_device device;
            for (std::uint64_t& part : key) {
                part = (static_cast<std::uint64_t>(device()) << 32) ^ device();
            }
        } catch (const std::exception&) {
            // Without a random source the hash is still a good one, only predictable.
        }
        FKey0 = key[0];
        FKey1 = key[1];
    }

    template <TCaseFolding Folding> std::uint64_t Hash(std::string_view name) const {
        std::uint64_t v0 = FKey0 ^ 0x736F6D6570736575u;
        std::uint64_t v1 = FKey1 ^ 0x646F72616E646F6Du;
        std::uint64_t v2 = FKey0 ^ 0x6C7967656E657261u;
        std::uint64_t v3 = FKey1 ^ 0x7465646279746573u;
        const auto round = [&] {
            v0 += v1;
            v1 = std::rotl(v1, 13);
            v1 ^= v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = std::rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = std::rotl(v1, 17);
            v1 ^= v2;
            v2 = std::rotl(v2, 32);
        };
        std::uint64_t word = 0;
        std::size_t filled = 0;
        for (std::size_t i = 0; i < name.size(); ++i) {
            word |= static_cast<std::uint64_t>(FoldedByte(name, i, Folding)) << (8 * filled);
            if (++filled == 8) {
                v3 ^= word;
                round();
                v0 ^= word;
                word = 0;
                filled = 0;
            }
        }
        word |= static_cast<std::uint64_t>(name.size()) << 56;
        v3 ^= word;
        round();
        v0 ^= word;
        v2 ^= 0xFF;
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }

private:
    std::uint64_t FKey0 = 0;
    std::uint64_t FKey1 = 0;
};

const TNameHasher& NameHasher() {
    static const TNameHasher hasher;
    return hasher;
}

// Hashes computed this many positions ahead, so that their slots are fetched well before
// they are needed: the slots are visited at random.
constexpr std::uint32_t kAhead = 16;

// The slots of a table at most half full with `names` names.
std::size_t SlotsFor(std::size_t names) {
    std::size_t slots = 16;
    while (slots < 2 * names) {
        slots *= 2;
    }
    return slots;
}

} // namespace

std::uint64_t TNameIndex::Hash(std::string_view name) const {
    switch (FFolding) {
    case TCaseFolding::Exact:
        return NameHasher().Hash<TCaseFolding::Exact>(name);
    case TCaseFolding::Cp1251:
        return NameHasher().Hash<TCaseFolding::Cp1251>(name);
    case TCaseFolding::Utf8:
        break;
    }
    return NameHasher().Hash<TCaseFolding::Utf8>(name);
}

std::size_t TNameIndex::Probe(std::uint64_t hash, std::string_view name, const TNameList& names,
                              const std::vector<std::uint32_t>& firstOf) const {
    const std::size_t mask = FSlots.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t slot = hash & mask;
    for (; FSlots[slot].Entry != 0; slot = (slot + 1) & mask) {
        const TSlot held = FSlots[slot];
        if (held.Tag == tag && SameText(names(firstOf[held.Entry - 1]), name, FFolding)) {
            break;
        }
    }
    return slot;
}

void TNameIndex::Rehash(std::size_t slots, const std::vector<std::uint64_t>& hashOf) {
    std::vector<TSlot> old(slots);
    old.swap(FSlots);
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot held : old) {
        if (held.Entry == 0) {
            continue;
        }
        std::size_t slot = hashOf[held.Entry - 1] & mask;
        while (FSlots[slot].Entry != 0) {
            slot = (slot + 1) & mask;
        }
        FSlots[slot] = held;
    }
}

TNameIndex::TNameIndex(std::uint32_t count, TCaseFolding folding, const TNameList& names,
                       TKeep keep)
    : FFolding(folding) {
    const bool all = keep == TKeep::AllPositions;
    // Every position is kept anyway when all are, so the table starts at their number and
    // grows no more; one that keeps first bearers grows with the names it meets.
    FSlots.resize(SlotsFor(all ? count : 0));
    // Per distinct name (its number, in order of first appearance): its first bearer, its
    // hash and how many bear it. Per position, when every bearer is kept: its name's number.
    std::vector<std::uint32_t> firstOf;
    std::vector<std::uint64_t> hashOf;
    std::vector<std::uint32_t> bearers;
    std::vector<std::uint32_t> nameOf(all ? count : 0);
    std::uint64_t ahead[kAhead];
    for (std::uint32_t i = 0; i < std::min(count, kAhead); ++i) {
        ahead[i] = Hash(names(i));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t hash = ahead[i % kAhead];
        if (i + kAhead < count) {
            ahead[i % kAhead] = Hash(names(i + kAhead));
            __builtin_prefetch(&FSlots[ahead[i % kAhead] & (FSlots.size() - 1)]);
        }
        const std::string_view name = names(i);
        std::size_t slot = Probe(hash, name, names, firstOf);
        if (FSlots[slot].Entry == 0) {
            if (2 * (firstOf.size() + 1) > FSlots.size()) {
                Rehash(FSlots.size() * 2, hashOf);
                slot = Probe(hash, name, names, firstOf);
            }
            firstOf.push_back(i);
            hashOf.push_back(hash);
            bearers.push_back(0);
            FSlots[slot] = TSlot{static_cast<std::uint32_t>(hash >> 32),
                                 static_cast<std::uint32_t>(firstOf.size())};
        }
        const std::uint32_t number = FSlots[slot].Entry - 1;
        ++bearers[number];
        if (all) {
            nameOf[i] = number;
        }
    }
    // Lookups touch a table no larger than the distinct names need.
    if (SlotsFor(firstOf.size()) < FSlots.size()) {
        Rehash(SlotsFor(firstOf.size()), hashOf);
    }
    // A name borne once, or one whose first bearer is all that is wanted, points at it; a
    // name borne more often gets a range of FPositions, and its entry names the group.
    std::vector<std::uint32_t> groupOf(all ? firstOf.size() : 0);
    FGroupStart.push_back(0);
    for (TSlot& slot : FSlots) {
        if (slot.Entry == 0) {
            continue;
        }
        const std::uint32_t number = slot.Entry - 1;
        if (!all || bearers[number] == 1) {
            slot.Entry = firstOf[number] + 1;
            continue;
        }
        const auto group = static_cast<std::uint32_t>(FGroupStart.size() - 1);
        groupOf[number] = group;
        slot.Entry = kGroup | group;
        FGroupStart.push_back(FGroupStart.back() + bearers[number]);
    }
    if (!all) {
        return;
    }
    FUnique.assign((std::size_t{count} + 63) / 64, 0);
    FPositions.resize(FGroupStart.back());
    std::vector<std::uint32_t> next(FGroupStart.begin(), FGroupStart.end() - 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t number = nameOf[i];
        if (bearers[number] == 1) {
            FUnique[i / 64] |= std::uint64_t{1} << (i % 64);
        } else {
            FPositions[next[groupOf[number]]++] = i;
        }
    }
}

std::int32_t TNameIndex::Find(std::string_view name, std::uint32_t from,
                              const TNameList& names) const {
    const std::size_t mask = FSlots.size() - 1;
    const std::uint64_t hash = Hash(name);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t slot = hash & mask; FSlots[slot].Entry != 0; slot = (slot + 1) & mask) {
        const TSlot held = FSlots[slot];
        if (held.Tag != tag) {
            continue;
        }
        if ((held.Entry & kGroup) == 0) {
            if (SameText(names(held.Entry - 1), name, FFolding)) {
                return static_cast<std::int32_t>(held.Entry - 1);
            }
            continue;
        }
        const auto begin = FPositions.begin() + FGroupStart[held.Entry & ~kGroup];
        const auto end = FPositions.begin() + FGroupStart[(held.Entry & ~kGroup) + 1];
        if (SameText(names(*begin), name, FFolding)) {
            const auto at = std::lower_bound(begin, end, from);
            return static_cast<std::int32_t>(at != end ? *at : *begin);
        }
    }
    return -1;
}
