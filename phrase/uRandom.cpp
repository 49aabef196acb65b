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

std::uint32_t ClockSeed() {
    using namespace std::chrono;
    const auto seconds =
        duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds.count()));
}
