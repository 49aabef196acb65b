#pragma once

#include "Utcoolini.h"
#include "uRandom.h"

#include <cstdint>
#include <string>

// The second level's rule exactly as the base format words it ("How a phrase is made"),
// read straight from the store at every choice: names looked up section by section, keys
// split into tokens, weights summed afresh. For differential checks of the compiled
// grammar. It trusts the base: call it only for a kind the program does not refuse.
std::string LiteralGrammarPhrase(TCoolIni& base, std::int32_t kind, TRandomSource& random);
