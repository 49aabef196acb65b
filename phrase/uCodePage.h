#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two encodings a base comes in: UTF-8 (the shipped base) and Windows-1251 (the
// bases written for the program's first versions). Texts stay bytes in the core; these
// decode them for whatever shows or prints them, by one rule: text that is valid UTF-8
// is UTF-8, anything else is Windows-1251.

// True when bytes are well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF. The empty text is valid.
bool IsValidUtf8(std::string_view bytes);

// What a text's bytes allow, in one pass: plain ASCII (which reads the same in both
// encodings), UTF-8 with characters beyond ASCII, or not UTF-8 at all.
enum class TTextBytes : unsigned char { Ascii, Utf8, Other };
TTextBytes TextBytesOf(std::string_view bytes);

// Windows-1251 bytes as UTF-8; every byte maps to exactly one character, and 0x98,
// unassigned in the code page, to U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// One text on its own as UTF-8: as it is when it is valid UTF-8, else from Windows-1251.
std::string TextAsUtf8(std::string_view bytes);

// UTF-8 text as Windows-1251 bytes; nothing when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> Utf8ToCp1251(std::string_view text);
