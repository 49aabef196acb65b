#pragma once

#include <cstdint>
#include <limits>

// Division of 32-bit numbers by a divisor known in advance, with multiplications instead of
// a division: a phrase takes one remainder a choice, and a division costs more than the rest
// of the choice. Lemire, Kaser and Kurz, "Faster remainder by direct computation" (2019),
// with the 128-bit products taken from 64-bit halves.
class TFastDivisor {
public:
    TFastDivisor() = default;
    // divisor: 1 or more.
    explicit TFastDivisor(std::uint32_t divisor)
        : FDivisor(divisor), FReciprocal(std::numeric_limits<std::uint64_t>::max() / divisor + 1) {}

    std::uint32_t Divisor() const { return FDivisor; }

    // x mod the divisor, exact for every 32-bit x.
    std::uint32_t Remainder(std::uint32_t x) const {
        const std::uint64_t low = FReciprocal * x;
        return static_cast<std::uint32_t>(
            ((low >> 32) * FDivisor + (((low & 0xFFFFFFFFu) * FDivisor) >> 32)) >> 32);
    }

    // x / the divisor, rounded down, exact for every 32-bit x.
    std::uint32_t Quotient(std::uint32_t x) const {
        if (FDivisor == 1) {
            return x; // its reciprocal, 2^64, does not fit
        }
        return static_cast<std::uint32_t>(
            ((FReciprocal >> 32) * x + (((FReciprocal & 0xFFFFFFFFu) * x) >> 32)) >> 32);
    }

private:
    std::uint32_t FDivisor = 1;
    // ceil(2^64 / divisor), wrapped to 0 for a divisor of 1.
    std::uint64_t FReciprocal = 0;
};
