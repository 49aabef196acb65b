#pragma once

#include "TestFiles.h"

#include <string>

// Windows-1251 words, as the shipped base holds them.
inline const std::string kPrivet = "\xCF\xF0\xE8\xE2\xE5\xF2"; // Привет
inline const std::string kMir = "\xCC\xE8\xF0";                // Мир
inline const std::string kYozhik = "\xA8\xE6\xE8\xEA";         // Ёжик
