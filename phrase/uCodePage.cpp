/*
 * Converts between Windows-1251 bytes and UTF-8 through one table of the code page's upper 128
 * characters, indexed by byte minus 0x80, and makes file names printable. Cp1251ToUtf8 reads the
 * table forward. Utf8ToCp1251 checks the text with IsValidUtf8 and then searches the table for
 * each character. TextAsUtf8 chooses between keeping and converting the bytes, and ReadablePath
 * copies valid UTF-8 characters and escapes every other byte.
 */
#include "uCodePage.h"

#include <array>
#include <cstdint>

namespace {

// The upper half of Windows-1251; 0x98 is unassigned in the code page.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

} // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string text;
    // Bytes below 0x80 take one output byte and table entries two or three, so twice the input is
    // only a starting size the string may outgrow.
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
            continue;
        }
        const char16_t code = kCp1251High[byte - 0x80];
        // Entries are char16_t, so each needs two or three UTF-8 bytes: a code of 0x0450 gives
        // 0xC0|0x11 = 0xD1, then 0x80|0x10 = 0x90.
        if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        } else {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        }
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return text;
}

std::string TextAsUtf8(std::string_view bytes) {
    // The text is judged as a whole: one invalid sequence anywhere sends every byte through the
    // table, and ASCII passes unchanged either way.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

std::string ReadablePath(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // The length of the form the lead byte starts; whether it is whole is the
        // validator's to say.
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        const std::string_view form = bytes.substr(at, length);
        // A form cut short by the end of the bytes is shorter than length and fails. Leads below
        // 0x20 and 0x7F are valid but are control characters, so they are escaped too: a lone
        // trailing 0xC3 shows as \xC3.
        if (length != 0 && form.size() == length && IsValidUtf8(form) && lead >= 0x20 &&
            lead != 0x7F) {
            text.append(form);
            at += length;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        text += "\\x";
        text += kHex[lead >> 4];
        text += kHex[lead & 0xF];
        // Only the lead byte is escaped and the scan moves on one byte, so the bytes after it are
        // tried afresh as forms of their own.
        ++at;
    }
    return text;
}

std::optional<std::string> Utf8ToCp1251(std::string_view text) {
    // Validating first lets the decoding below skip bounds checks: a valid lead below 0xE0 always
    // has one continuation byte, and one below 0xF0 has two.
    if (!IsValidUtf8(text)) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size());
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    while (at < end) {
        if (*at < 0x80) {
            bytes.push_back(static_cast<char>(*at++));
            continue;
        }
        char32_t code = 0;
        if (*at < 0xE0) {
            code = ((at[0] & 0x1Fu) << 6) | (at[1] & 0x3Fu);
            at += 2;
        } else if (*at < 0xF0) {
            code = ((at[0] & 0x0Fu) << 12) | ((at[1] & 0x3Fu) << 6) | (at[2] & 0x3Fu);
            at += 3;
        } else {
            return std::nullopt; // beyond the basic plane: nothing of Windows-1251
        }
        // A linear search of the 128 entries; found left at 128 means the character has no byte in
        // the code page.
        std::size_t found = kCp1251High.size();
        for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
            // U+FFFD stands for the unassigned 0x98 only one way.
            if (kCp1251High[i] == code && code != 0xFFFD) {
                found = i;
                break;
            }
        }
        if (found == kCp1251High.size()) {
            return std::nullopt;
        }
        // The table index plus 0x80 is the byte, the inverse of the lookup in Cp1251ToUtf8.
        bytes.push_back(static_cast<char>(0x80 + found));
    }
    return bytes;
}
