/*
 * Rebuilds the store's sections from raw file bytes once, in the constructor, and answers reads by
 * linear search. The constructor cuts the text at 0x1A, drops CRs, splits on LF, keeps headers and
 * key lines, and decides once whether the whole text is UTF-8, which sets how SameName folds case.
 * ReadString searches from a cursor that each found section moves, so results depend on the order
 * of reads. ReadInteger parses ReadString's result.
 */
#include "StoreOracle.h"

#include <optional>

namespace {

// Control bytes and space count as blank; bytes above 0x7F never do.
bool Blank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && Blank(text[begin])) {
        ++begin;
    }
    while (end > begin && Blank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Characters of a text: code points where the bytes form UTF-8, and every other byte on
// its own (as a value above any code point), so that no byte is lost.
std::vector<std::uint32_t> Characters(const std::string& text, bool& valid) {
    std::vector<std::uint32_t> characters;
    valid = true;
    std::size_t i = 0;
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < text.size()) {
        const unsigned char lead = byteAt(i);
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead >> 5) == 0x6) {
            length = 2;
            code = lead & 0x1Fu;
            least = 0x80;
        } else if ((lead >> 4) == 0xE) {
            length = 3;
            code = lead & 0x0Fu;
            least = 0x800;
        } else if ((lead >> 3) == 0x1E) {
            length = 4;
            code = lead & 0x07u;
            least = 0x10000;
        }
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = (byteAt(i + k) >> 6) == 0x2;
            code = (code << 6) | (byteAt(i + k) & 0x3Fu);
        }
        // Rejects overlong forms, values past 0x10FFFF and surrogates; e.g. C0 80 decodes to 0,
        // below its least value 0x80, so it is invalid.
        whole = whole && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!whole) {
            valid = false;
            // A bad byte becomes 0x110000 plus its value and decoding resumes at the next byte, so
            // a broken sequence costs one byte, not its whole length.
            characters.push_back(0x110000u + lead);
            ++i;
            continue;
        }
        characters.push_back(code);
        i += length;
    }
    return characters;
}

// The small letter of a UTF-8 base's capital: A-Z, А-Я, Ё.
std::uint32_t LowerUtf8(std::uint32_t c) {
    // Capitals 0x0410-0x042F sit 0x20 below their small letters; 0x0401 maps to 0x0451 on its own.
    if ((c >= 'A' && c <= 'Z') || (c >= 0x0410 && c <= 0x042F)) {
        return c + 0x20;
    }
    return c == 0x0401 ? 0x0451 : c;
}

// The letter pairs of Windows-1251, capital first.
constexpr unsigned char kCp1251Pairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

unsigned char LowerCp1251(unsigned char c) {
    // Bytes 0xC0-0xDF move up by 0x20, other letters come from the pair table, and any other byte
    // is returned unchanged.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    for (const auto& pair : kCp1251Pairs) {
        if (pair[0] == c) {
            return pair[1];
        }
    }
    return c;
}

// Accumulates in 64 bits and fails as soon as the value passes 0xFFFFFFFF, so leading zeros are
// free while the value stays within 32 bits; any character outside the base fails, and so does an
// empty text.
std::optional<std::int64_t> Digits(std::string_view text, unsigned base) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        unsigned digit = 99;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        }
        if (digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
        if (value > 0xFFFFFFFFll) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<std::int32_t> Integer(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    // Hex prefixes are tried before any sign, so "-0x10" is not hex: the minus is taken, then
    // "0x10" fails as decimal.
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            const auto value = Digits(text.substr(prefix.size()), 16);
            if (!value) {
                return std::nullopt;
            }
            // The hex value is reinterpreted as signed: "$FFFFFFFF" reads 4294967295 and becomes
            // -1, and "0x" alone fails as empty.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
        }
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto value = Digits(text, 10);
    // The bound is one larger for a minus, so "-2147483648" reads but "2147483648" fails; nothing
    // may follow the digits.
    if (!value || *value > (negative ? 2147483648ll : 2147483647ll)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -*value : *value);
}

} // namespace

TStoreOracle::TStoreOracle(std::string_view fileBytes, bool ignoreCase) : FIgnoreCase(ignoreCase) {
    std::string text;
    for (const char c : fileBytes) {
        // Nothing after the first 0x1A is ever seen.
        if (c == 0x1A) {
            break;
        }
        if (c != '\r') {
            text += c;
        }
    }
    // Only the flag is kept: FUtf8 is false if any byte anywhere in the text is invalid UTF-8.
    Characters(text, FUtf8);
    // Starts with one line, so a text with no LF is a single line, and a trailing LF adds an empty
    // final line that is then dropped.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    for (const std::string& raw : lines) {
        const std::string line = Trimmed(raw);
        // "[]" opens a section with an empty name; a bracketed line is a header even if it holds
        // '='; key lines before the first header are dropped.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            FSections.push_back({Trimmed(line.substr(1, line.size() - 2)), {}});
        } else if (!FSections.empty() && line.find('=') != std::string::npos) {
            FSections.back().Lines.push_back(line);
        }
    }
}

// Without UTF-8, names compare byte by byte after Windows-1251 folding, so their lengths must
// match; with UTF-8, both are decoded and folded per character.
bool TStoreOracle::SameName(const std::string& a, const std::string& b) const {
    if (!FUtf8) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (LowerCp1251(static_cast<unsigned char>(a[i])) !=
                LowerCp1251(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }
    // The validity result is ignored; a stray byte in a name still compares as its own marked
    // value.
    bool valid = true;
    std::vector<std::uint32_t> left = Characters(a, valid);
    std::vector<std::uint32_t> right = Characters(b, valid);
    for (auto* characters : {&left, &right}) {
        for (std::uint32_t& c : *characters) {
            c = LowerUtf8(c);
        }
    }
    return left == right;
}

std::string TStoreOracle::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) {
    // Starts at FCursor and wraps, so among same-named sections the first at or after the cursor
    // wins; the cursor moves there even if the key then proves missing.
    for (std::size_t step = 0; step < FSections.size(); ++step) {
        const std::size_t at = (FCursor + step) % FSections.size();
        if (!SameName(FSections[at].Name, section)) {
            continue;
        }
        FCursor = at;
        for (const std::string& line : FSections[at].Lines) {
            // The key is not trimmed again, so blanks before "=" stay in it: "a =1" has the key "a
            // " and does not match "a".
            const std::string lineKey = line.substr(0, line.find('='));
            if (FIgnoreCase ? SameName(lineKey, key) : lineKey == key) {
                std::string value = Trimmed(line.substr(line.find('=') + 1));
                // Strips one pair of enclosing quotes: "\"x\"" gives x, and a lone quote gives an
                // empty value.
                if (!value.empty() && value.front() == '"' && value.back() == '"') {
                    value = value.size() == 1 ? std::string() : value.substr(1, value.size() - 2);
                }
                return value;
            }
        }
        // Only the first matching section is searched; a key missing there gives the default, even
        // if a later same-named section has it.
        return defaultValue;
    }
    return defaultValue;
}

std::int32_t TStoreOracle::ReadInteger(const std::string& section, const std::string& key,
                                       std::int32_t defaultValue) {
    // The empty default fails Integer, so a missing key and an unreadable value both give
    // defaultValue.
    return Integer(ReadString(section, key, "")).value_or(defaultValue);
}
