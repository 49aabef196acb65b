#pragma once

#include "Utcoolini.h"

#include <cstdint>
#include <string>

// Which reading rules a base asks for. A base is level 1 unless its [Config] says Level=2:
// every base written before the second level reads as it always has.
enum class TBaseLevel : std::uint8_t { One, Two };

struct TLevelRead {
    TBaseLevel Level = TBaseLevel::One;
    // Where Level= stands: the section of [Config] and the key's position in it; -1 without.
    std::int32_t Section = -1;
    std::int32_t Key = -1;
    // Level= holds something other than 1 or 2 (Written): the base is read as level 1.
    bool Unknown = false;
    std::string Written;
};

// Reads Level= of [Config], the [Config] a fresh store's first read finds; the store's
// cursor is put back where a fresh store has it, so that the reads after it are unchanged.
TLevelRead ReadBaseLevel(TCoolIni& base);
