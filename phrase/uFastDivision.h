#pragma once

#include <bit>
#include <cstdint>

// Division by a divisor known in advance of numbers below 2^31, the range of a draw and of
// a draw's remainder: one multiplication and a shift instead of a division, since a phrase
// divides once or twice a choice and a division costs more than the rest of the choice.
// Granlund and Montgomery, "Division by invariant integers using multiplication" (1994):
// with l = ceil(log2 d) and m = floor(2^(31 + l) / d) + 1, x / d = (m x) >> (31 + l) for
// every x below 2^31, and m x stays below 2^64.
class TFastDivisor {
public:
    TFastDivisor() = default;
    // divisor: 1 or more.
    explicit TFastDivisor(std::uint32_t divisor)
        : FDivisor(divisor), FShift(31 + (divisor <= 1 ? 0 : std::bit_width(divisor - 1))),
          FMultiplier((std::uint64_t{1} << FShift) / divisor + 1) {}

    std::uint32_t Divisor() const { return FDivisor; }

    // x / the divisor, rounded down, for x below 2^31.
    std::uint32_t Quotient(std::uint32_t x) const {
        return static_cast<std::uint32_t>((x * FMultiplier) >> FShift);
    }
    // x mod the divisor, for x below 2^31.
    std::uint32_t Remainder(std::uint32_t x) const { return x - Quotient(x) * FDivisor; }

private:
    std::uint32_t FDivisor = 1;
    std::uint32_t FShift = 31;
    std::uint64_t FMultiplier = (std::uint64_t{1} << 31) + 1;
};
