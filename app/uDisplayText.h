#pragma once

#include <QString>
#include <string_view>

// Base texts stay bytes everywhere; only what reaches the screen is decoded, by the
// core's rule (uCodePage): a text that is valid UTF-8 is shown as UTF-8, anything else
// as Windows-1251, the other code page bases come in.
QString DisplayText(std::string_view bytes);

// Windows-1251 bytes to text; every byte maps to exactly one character.
QString FromCp1251(std::string_view bytes);
