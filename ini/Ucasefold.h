#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Matching names without regard to case, by the encoding of the text they come from. The
// process locale plays no part, so texts compare the same on every machine.

// How two names are matched.
enum class TCaseFolding : std::uint8_t {
    Exact,  // byte for byte
    Cp1251, // Windows-1251: ASCII A-Z and the code page's Cyrillic capitals to their small
            // letters, byte by byte (kAnsiFoldTable)
    Utf8,   // UTF-8: ASCII A-Z, and А-Я and Ё to а-я and ё; nothing else (Ѓ stays Ѓ)
};

// Maps every byte to its lower-case form: ASCII A-Z, and the capitals of
// Windows-1251 to their small letters.
inline constexpr std::array<unsigned char, 256> kAnsiFoldTable = [] {
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<unsigned char>(i);
    }
    for (unsigned c = 'A'; c <= 'Z'; ++c) {
        table[c] = static_cast<unsigned char>(c + 0x20);
    }
    for (unsigned c = 0xC0; c <= 0xDF; ++c) { // А-Я -> а-я
        table[c] = static_cast<unsigned char>(c + 0x20);
    }
    // Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ -> ђ ѓ љ њ ќ ћ џ ў ј ґ ё є ї і ѕ
    constexpr std::array<std::pair<unsigned char, unsigned char>, 15> pairs{{{0x80, 0x90},
                                                                             {0x81, 0x83},
                                                                             {0x8A, 0x9A},
                                                                             {0x8C, 0x9C},
                                                                             {0x8D, 0x9D},
                                                                             {0x8E, 0x9E},
                                                                             {0x8F, 0x9F},
                                                                             {0xA1, 0xA2},
                                                                             {0xA3, 0xBC},
                                                                             {0xA5, 0xB4},
                                                                             {0xA8, 0xB8},
                                                                             {0xAA, 0xBA},
                                                                             {0xAF, 0xBF},
                                                                             {0xB2, 0xB3},
                                                                             {0xBD, 0xBE}}};
    for (const auto& [upper, lower] : pairs) {
        table[upper] = lower;
    }
    return table;
}();

// The byte at `at` of text as its folded form has it. Folding keeps every text's length
// (each UTF-8 letter that folds is two bytes, as its other case is), so folded texts
// compare byte for byte; for UTF-8 a byte's form depends on its neighbours: D0 90-9F
// (А-П) fold to D0 B0-BF, D0 A0-AF (Р-Я) to D1 80-8F, D0 81 (Ё) to D1 91. Bytes that
// are no whole UTF-8 letter stay as they are.
inline unsigned char FoldedByte(std::string_view text, std::size_t at, TCaseFolding folding) {
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (folding) {
    case TCaseFolding::Exact:
        return byte;
    case TCaseFolding::Cp1251:
        return kAnsiFoldTable[byte];
    case TCaseFolding::Utf8:
        break;
    }
    if (byte < 0x80) {
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 0x20) : byte;
    }
    if (byte == 0xD0) {
        if (at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if ((next >= 0xA0 && next <= 0xAF) || next == 0x81) {
                return 0xD1;
            }
        }
        return byte;
    }
    // D0 never continues a letter, so a byte after it is that letter's second.
    if (at > 0 && static_cast<unsigned char>(text[at - 1]) == 0xD0) {
        if (byte >= 0x90 && byte <= 0x9F) {
            return static_cast<unsigned char>(byte + 0x20);
        }
        if (byte >= 0xA0 && byte <= 0xAF) {
            return static_cast<unsigned char>(byte - 0x20);
        }
        if (byte == 0x81) {
            return 0x91;
        }
    }
    return byte;
}

// True when a and b are the same text under folding.
bool SameText(std::string_view a, std::string_view b, TCaseFolding folding);

// The text in its folded form (the same length): texts that SameText matches have the same.
std::string FoldText(std::string_view text, TCaseFolding folding);

// True when a and b are the same text without regard to case, by kAnsiFoldTable.
inline bool AnsiSameText(std::string_view a, std::string_view b) {
    return SameText(a, b, TCaseFolding::Cp1251);
}

// The case-blind folding of the names of one text, chosen by its encoding: UTF-8 when the
// whole text is valid UTF-8 (plain ASCII among it), else Windows-1251. The text is looked
// at only when a match first needs it: names that differ only in ASCII letters, or not at
// all, match alike in both.
class TTextFolding {
public:
    // Windows-1251, fixed: for names that come from no text.
    TTextFolding() = default;
    // Decided from text, which must outlive this.
    explicit TTextFolding(std::string_view text) : FText(text), FDecided(false) {}

    // Cp1251 or Utf8; decided on the first call.
    TCaseFolding Folding() const;
    bool IsUtf8() const { return Folding() == TCaseFolding::Utf8; }

    // SameText(a, b, Folding()), asking for Folding() only where bytes beyond ASCII differ.
    bool Same(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x == y) {
                continue;
            }
            if ((x | y) >= 0x80) {
                return SameText(a, b, Folding());
            }
            if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view FText;
    mutable TCaseFolding FFolding = TCaseFolding::Cp1251;
    mutable bool FDecided = true;
};
