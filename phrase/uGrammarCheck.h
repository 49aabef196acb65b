#pragma once

#include "Utcoolini.h"
#include "uBaseLevel.h"
#include "uGrammarFinding.h"

#include <cstdint>
#include <vector>

// What the second level of a base holds that is wrong, with lines, for check: every kind
// compiled as a press compiles it, every list read (those no kind reaches too), the limits,
// and what only the states a phrase passes through show (a choice with nothing to pick, a
// list reached in a form it lacks, a limit nothing meets).
struct TSecondLevelCheck {
    TLevelRead Level;
    // In line order.
    std::vector<TGrammarFinding> Findings;
    // The kinds that take the level-2 rule, and the sections their presses read.
    std::vector<std::int32_t> Kinds;
    std::vector<std::int32_t> KindSections;
    // The list sections a reference can reach (the first of each name), and those no
    // reference can (a name that is no name, or one declared before): all of them are the
    // second level's to check.
    std::vector<std::int32_t> ListSections;
    std::vector<std::int32_t> OtherListSections;
};

// Checks the second level of a loaded base; for a level-1 base only Level= itself (a value
// other than 1 or 2). Moves the store's cursor.
TSecondLevelCheck CheckSecondLevel(TCoolIni& base);
