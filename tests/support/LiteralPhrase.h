#pragma once

#include "Utcoolini.h"
#include "uRandom.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The program's loops over the base written out plainly, every number in turn
// through a fresh store (or a given one with its cursor put back, which reads the same),
// for differential checks of the phrase layer's quicker walks.
// A limit stops a loop early, for counts such as 2147483647 that would take billions of
// rounds; what a stopped loop gives is the start of what the whole loop would give.

// A seed whose first draw is 2147483647, the largest a draw can be: against a count of
// -2147483648 it picks alternative 2147483648, whose key wraps to -2147483648.
inline constexpr std::uint32_t kLargestDrawSeed = 1262181733;

// The phrase of kind `kind`: for slot 1..min(slot count, maxSlots), one draw when the
// slot's count is not 0, and the text of the drawn alternative appended. `slotCount`,
// when given, receives the slot count as read, so a caller can tell a stopped loop.
std::string LiteralPhrase(const std::string& baseFile, std::int32_t kind, TRandomSource& random,
                          std::int32_t maxSlots = std::numeric_limits<std::int32_t>::max(),
                          std::int32_t* slotCount = nullptr);
std::string LiteralPhrase(TCoolIni& base, std::int32_t kind, TRandomSource& random,
                          std::int32_t maxSlots = std::numeric_limits<std::int32_t>::max(),
                          std::int32_t* slotCount = nullptr);

// The catalogue's names: for kind 1..min(kind count, maxKinds), its name or kNoName.
// `kindCount`, when given, receives the kind count as read.
std::vector<std::string>
LiteralNames(const std::string& baseFile,
             std::int32_t maxKinds = std::numeric_limits<std::int32_t>::max(),
             std::int32_t* kindCount = nullptr);
std::vector<std::string>
LiteralNames(TCoolIni& base, std::int32_t maxKinds = std::numeric_limits<std::int32_t>::max(),
             std::int32_t* kindCount = nullptr);
