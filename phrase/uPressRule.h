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

// AlternativeOfKey of the key of a key line (its text before the first "="), and that key's
// size in keySize when it names one. line starts where the line does and may run on past its
// end, as a view into a store's text does: only the bytes a key of an alternative can take
// are looked at, so that a walk over a section of millions of lines reads a few bytes of each.
[[gnu::always_inline]] inline std::uint64_t AlternativeOfKeyLine(std::string_view line,
                                                                 std::size_t& keySize) {
    // Most lines of a slot that is big for its keys name nothing: their first byte tells.
    if (line.empty() || ((line.front() < '1' || line.front() > '9') && line.front() != '-')) {
        return 0;
    }
    // "-2147483648=" is the longest start of a line that names an alternative.
    const std::string_view head = line.substr(0, 12);
    // A walk of a few bytes, not a call to a library search.
    for (std::size_t equals = 1; equals < head.size(); ++equals) {
        if (head[equals] == '=') {
            const std::uint64_t alternative = AlternativeOfKey(head.substr(0, equals));
            keySize = alternative != 0 ? equals : keySize;
            return alternative;
        }
    }
    return 0;
}
// The same, for a reader that needs no key size.
[[gnu::always_inline]] inline std::uint64_t AlternativeOfKeyLine(std::string_view line) {
    std::size_t keySize = 0;
    return AlternativeOfKeyLine(line, keySize);
}
