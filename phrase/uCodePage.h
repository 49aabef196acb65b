#pragma once

#include "Uutf8.h"

#include <optional>
#include <string>
#include <string_view>

// The two encodings a base comes in: UTF-8 (the shipped base) and Windows-1251 (older
// bases, written where that was the Russian desktop's code page). Texts stay bytes in the
// core; these decode them for whatever shows or prints them, by one rule: text that is
// valid UTF-8 is UTF-8, anything else is Windows-1251 (IsValidUtf8, Uutf8.h).

// Windows-1251 bytes as UTF-8; every byte maps to exactly one character, and 0x98,
// unassigned in the code page, to U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// One text on its own as UTF-8: as it is when it is valid UTF-8, else from Windows-1251.
std::string TextAsUtf8(std::string_view bytes);

// A file name as a user would type it, for messages: its valid UTF-8 characters as they
// are, and every other byte, control characters included, as \xNN (two capital hex
// digits). A name in any code page then shows readably and keeps its message on one line.
std::string ReadablePath(std::string_view bytes);

// UTF-8 text as Windows-1251 bytes; nothing when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> Utf8ToCp1251(std::string_view text);
