#include "uRandom.h"

#include <chrono>

namespace {

constexpr std::uint32_t kSeedMultiplier = 22695477u; // 0x015A4E35

} // namespace

void TRandomSource::SeedRandom(std::uint32_t seed) {
    // Unsigned arithmetic wraps exactly as the contract's "mod 2^32" asks.
    const std::uint32_t low = seed * kSeedMultiplier + 1u;
    FState = low;
}

void TRandomSource::Skip(std::uint64_t draws) {
    // A draw maps X to a X + 1; 2^k draws map it to A X + C, found by composing the map
    // for 2^(k-1) draws with itself. Such maps commute, so the order of taking them is free.
    std::uint64_t multiplier = 1;
    std::uint64_t increment = 0;
    std::uint64_t stepMultiplier = kDrawMultiplier;
    std::uint64_t stepIncrement = 1;
    for (; draws != 0; draws >>= 1) {
        if ((draws & 1) != 0) {
            multiplier *= stepMultiplier;
            increment = increment * stepMultiplier + stepIncrement;
        }
        stepIncrement = stepIncrement * stepMultiplier + stepIncrement;
        stepMultiplier *= stepMultiplier;
    }
    FState = FState * multiplier + increment;
}

std::uint32_t ClockSeed() {
    using namespace std::chrono;
    const auto seconds =
        duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds.count()));
}
