#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text without the bytes 0x00 to 0x20 at both ends; bytes from 0x80 up
// (the no-break space 0xA0 among them) are never removed.
std::string_view Trim(std::string_view text);

// The integer written in text, or defaultValue when text is not one.
// Accepted: optional blanks (0x20), then either an optional sign and decimal
// digits within the 32-bit signed range, or one of the prefixes "$", "x", "X",
// "0x", "0X" and hex digits whose value fits in 32 bits (taken as signed, so
// $FFFFFFFF is -1). Nothing may follow the digits.
std::int32_t StrToIntOrDefault(const std::string& text, std::int32_t defaultValue);
