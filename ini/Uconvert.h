#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True for the bytes that Trim removes: 0x00 to 0x20, control characters and
// the blank; bytes from 0x80 up (the no-break space 0xA0 among them) are never
// trimmed.
inline bool IsTrimmedByte(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The text without the bytes 0x00 to 0x20 at both ends. Inline: the store's
// loader trims every line of a file with it.
inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimmedByte(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmedByte(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace ConvertDetail {
// StrToIntOrDefault in full, for any text.
std::int32_t ParseIntOrDefault(std::string_view text, std::int32_t defaultValue);
} // namespace ConvertDetail

// The integer written in text, or defaultValue when text is not one.
// Accepted: optional blanks (0x20), then either an optional sign and decimal
// digits within the 32-bit signed range, or one of the prefixes "$", "x", "X",
// "0x", "0X" and hex digits whose value fits in 32 bits (taken as signed, so
// $FFFFFFFF is -1). Nothing may follow the digits.
inline std::int32_t StrToIntOrDefault(std::string_view text, std::int32_t defaultValue) {
    // Most values read are a few plain digits, such as every count of a base of a million
    // slots: nine of them cannot leave the range, and read here they cost no call.
    if (!text.empty() && text.size() <= 9) {
        std::int32_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return ConvertDetail::ParseIntOrDefault(text, defaultValue);
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }
    return ConvertDetail::ParseIntOrDefault(text, defaultValue);
}
