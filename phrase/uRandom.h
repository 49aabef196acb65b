#pragma once

#include <cstdint>

// The phrase picker's own random source. Its arithmetic is a published contract
// (docs/random-source.md): users replay phrase sequences from a known seed, so it
// must never be swapped for a library generator.
class TRandomSource {
public:
    // Low 32 bits of the state become seed * 22695477 + 1 (mod 2^32), high bits 0.
    void SeedRandom(std::uint32_t seed);
    // Advances the state and returns its bits 32..62, in 0 .. 2147483647. Inline: a
    // phrase generator making millions of phrases calls it for every slot.
    std::int32_t DrawRandom() {
        FState = FState * kDrawMultiplier + 1u;
        return static_cast<std::int32_t>((FState >> 32) & 0x7FFFFFFFu);
    }
    // Advances the state as that many draws would, in 64 steps whatever the number: the
    // phrase of a far-on press is made again without drawing all the ones before it. The
    // state comes round again after 2^64 draws, so the number is taken modulo 2^64.
    void Skip(std::uint64_t draws);
    // The raw 64-bit state; 1 before any seeding.
    std::uint64_t State() const { return FState; }

private:
    // 0x0000015A00004E35: the two 16-bit halves of the seed multiplier 22695477.
    static constexpr std::uint64_t kDrawMultiplier = 0x0000015A00004E35ull;

    std::uint64_t FState = 1;
};

// Whole seconds since 1970-01-01 00:00:00 UTC, wrapped to unsigned 32 bits.
std::uint32_t ClockSeed();
