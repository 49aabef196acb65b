// Checks the integer conversion against a plain restatement of its syntax.
#include "Uconvert.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

int DigitValue(char c) {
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

// Restates the accepted syntax without sharing code with the converter. Only blanks (0x20) are
// skipped. A matching prefix then commits the text to hex, so "$" or "0xG" is no integer; decimal
// is never tried after a prefix has matched.
std::optional<std::int32_t> Reference(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const std::string rest = text.substr(i);
    for (const std::string prefix : {"0x", "0X", "$", "x", "X"}) {
        if (rest.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string digits = rest.substr(prefix.size());
        if (digits.empty()) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (const char c : digits) {
            const int d = DigitValue(c);
            if (d < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<unsigned>(d);
            // Checked after every digit, so value stays far below 2^64 and cannot wrap. For
            // example, "$FFFFFFFF" reaches 4294967295 and is returned as -1, while a ninth
            // significant digit fails.
            if (value > 0xFFFFFFFFu) {
                return std::nullopt;
            }
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    std::size_t j = 0;
    bool negative = false;
    if (j < rest.size() && (rest[j] == '-' || rest[j] == '+')) {
        negative = rest[j++] == '-';
    }
    if (j == rest.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; j < rest.size(); ++j) {
        if (rest[j] < '0' || rest[j] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (rest[j] - '0');
        // The bound is the size of INT32_MIN, so "-2147483648" passes here. The check after the
        // sign is applied then rejects "2147483648" and "+2147483648".
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Two defaults are used, so a conversion that wrongly fails cannot pass by chance. Returning a
    // value that equals one default would still differ from the other.
    for (const std::int32_t fallback : {0, -77}) {
        const std::int32_t expected = Reference(text).value_or(fallback);
        if (StrToIntOrDefault(text, fallback) != expected) {
            __builtin_trap();
        }
    }
    return 0;
}
