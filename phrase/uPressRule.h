#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a press reads a base: which sections and keys it asks for, and which alternative a
// draw names. The plan (uPhrases), the counts (uPhraseCount) and the checker of kvirlan-cli
// all take these from here.

// The section of the kind count, and the keys of counts and of kind names.
inline constexpr char kConfigSection[] = "Config";
inline constexpr char kCountKey[] = "Count";
inline constexpr char kNameKey[] = "name";

// The section of kind k: "k", its number as the integer-to-text conversion writes it.
std::string KindSectionName(std::int32_t kind);
// The section of slot s of kind k: "k.s".
std::string SlotSectionName(std::int32_t kind, std::int32_t slot);

// How many alternatives a slot's count lets a draw pick from: |count|, so a negative count
// acts as its absolute value (-2147483648 as 2^31); 0 for a count of 0, which draws
// nothing and always takes alternative 1. A draw picks the alternative at the index of
// its remainder by this number, from 0.
inline std::uint32_t DrawnAlternatives(std::int32_t count) {
    return count < 0 ? 0u - static_cast<std::uint32_t>(count) : static_cast<std::uint32_t>(count);
}

// The key a press reads for the alternative at index (from 0): index + 1 as a 32-bit
// signed sum, so the index 2147483647, which only the count -2147483648 can draw, reads
// the key "-2147483648".
std::string KeyOfIndex(std::uint32_t index);

// The other way round: the alternative number (index + 1, from 1 to 2^31) whose key is
// `key` when a press can ask for it, that is when the key is written as KeyOfIndex writes
// it; 0 for any other key. Every key line of a slot comes here, so it is inline.
[[gnu::always_inline]] inline std::uint64_t AlternativeOfKey(std::string_view key) {
    if (key.empty() || key.size() > 10 || key.front() < '1' || key.front() > '9') {
        return key == "-2147483648" ? std::uint64_t{1} << 31 : 0;
    }
    std::uint64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= 0x7FFFFFFFu ? value : 0;
}
