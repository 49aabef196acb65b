#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The phrases a run has printed, for make --unique, at 8 bytes a slot of an open-addressing
// table kept at most four fifths full: 10 to 20 bytes a phrase, 30 while the table grows.
// A phrase is not kept as text: each is known by its origin, a number from which the
// caller makes it again (the press it came from, or its place in a listing), and by 16
// bits of its hash. A phrase whose bits match one already there is made again and
// compared byte for byte, so two different phrases are never taken for one.
class TSeenPhrases {
public:
    // Makes the phrase of an origin again. The view stays valid until the next call, and
    // never points into a phrase that Insert is given.
    using TRemake = std::function<std::string_view(std::uint64_t origin)>;
    using THash = std::uint64_t (*)(std::string_view phrase);

    // The largest origin: 2^48 - 2, beyond what a run reaches in months of presses.
    static constexpr std::uint64_t kMaxOrigin = (std::uint64_t{1} << 48) - 2;

    // hash: the phrases' hash; tests give a poor one to make every phrase collide.
    explicit TSeenPhrases(TRemake remake, THash hash = nullptr);

    // Adds the phrase made from origin (at most kMaxOrigin) unless an equal one is there;
    // true when it was added.
    bool Insert(std::string_view phrase, std::uint64_t origin);
    std::size_t Size() const { return FSize; }

private:
    // Where a hash starts its search in a table of 2^bits slots.
    static std::size_t Home(std::uint64_t hash, int bits) {
        return static_cast<std::size_t>(hash >> (64 - bits));
    }
    void Grow();

    TRemake FRemake;
    THash FHash;
    // 0 for an empty slot; else (origin + 1) << 16 | the low 16 bits of the hash.
    std::vector<std::uint64_t> FSlots;
    int FBits = 0;
    std::size_t FSize = 0;
};
