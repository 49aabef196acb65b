#pragma once

#include "uGrammarFinding.h"

#include <QString>
#include <string>

// What the window says when a press finds its kind refused: the first line of the box,
// then where the base is wrong and why, in Russian, as check would say it in English.
inline constexpr char kRefusedKindMessage[] = "Не могу составить ругательство этого вида";

// "<base>, строка 12: нет списка «nope»".
QString RefusalText(const std::string& baseFile, const TGrammarFinding& refusal);
