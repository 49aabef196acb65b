#pragma once

#include <cstddef>
#include <cstdint>

// The bounds of the second level. A base past any of them is someone's mistake or someone's
// trap: within them every phrase is made in bounded time and memory, and counted or refused.

// References inside references: a kind's Phrase= is depth 1.
inline constexpr std::int32_t kMaxNesting = 32;
// Choices one phrase can take, counting every alternative as pickable.
inline constexpr std::int64_t kMaxChoices = 1024;
// Different marks, and different forms, in a kind and the lists it reaches.
inline constexpr std::int32_t kMaxMarks = 256;
inline constexpr std::int32_t kMaxForms = 64;
// Alternatives of one list.
inline constexpr std::int64_t kMaxAlternatives = 1048576;
// The sum of one list's weights, in hundredths (21 474 836 whole): below 2^31, so that a
// draw's remainder by it picks among all of them.
inline constexpr std::int64_t kMaxWeightSum = 2147483600;
// The bytes of the longest phrase a kind can make.
inline constexpr std::int64_t kMaxPhraseBytes = std::int64_t{1} << 20;
// Characters of a list, form or mark name.
inline constexpr std::size_t kMaxNameLength = 64;
