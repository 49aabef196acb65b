#pragma once

#include "uGrammarFinding.h"

#include <string>

// A finding of the second level in the words of kvirlan-cli: English, UTF-8, with the names
// it concerns decoded from the base's bytes.
std::string FindingMessage(const TGrammarFinding& finding);

// "FILE:LINE: error: message [code]", the form check prints and make refuses with.
std::string FindingReport(const std::string& file, const TGrammarFinding& finding);
