#pragma once

#include <string_view>

// What UTF-8 allows, for the store's choice of how to match names and for every front end
// that decodes a base's bytes.

// True when bytes are well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF. The empty text is valid.
bool IsValidUtf8(std::string_view bytes);

// What a text's bytes allow, in one pass: plain ASCII (which reads the same in both
// encodings), UTF-8 with characters beyond ASCII, or not UTF-8 at all.
enum class TTextBytes : unsigned char { Ascii, Utf8, Other };
TTextBytes TextBytesOf(std::string_view bytes);
