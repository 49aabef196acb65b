/*
 * Does the full integer parse behind StrToIntOrDefault. Leading blanks are skipped, and the start
 * of the text picks hex or decimal. A helper that accepts only the whole remaining text then
 * yields a value or nothing, and nothing becomes the default.
 */
#include "Uconvert.h"

#include <optional>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One or more hex digits filling the whole text, within 32 bits.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so value never passes 36 bits. Nine or more significant digits
        // fail, while leading zeros are harmless because value stays 0 through them.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An optional sign and one or more decimal digits filling the whole text,
// within the 32-bit signed range.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The negative limit is one larger, so "-2147483648" parses: 2147483648 is negated in 64 bits,
    // then narrowed to INT32_MIN.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::int32_t ConvertDetail::ParseIntOrDefault(std::string_view text, std::int32_t defaultValue) {
    std::string_view rest(text);
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    std::optional<std::int32_t> value;
    // The one-character prefixes are tried first. A text starting "0x" cannot start with any of
    // them, so this order changes no result; "0" alone or "012" falls through to decimal.
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        value = ParseHex(rest.substr(1));
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        value = ParseHex(rest.substr(2));
    } else {
        value = ParseDecimal(rest);
    }
    return value.value_or(defaultValue);
}
