#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Maps every byte to its lower-case form: ASCII A-Z, and the capitals of
// Windows-1251 to their small letters. The process locale plays no part, so
// texts compare the same on every machine.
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

// True when a and b are the same text without regard to case, by kAnsiFoldTable.
bool AnsiSameText(std::string_view a, std::string_view b);

// An ordered, never sorted list of byte strings, each with an object pointer
// that the list does not own: whoever stores objects frees them.
class TCoolStringList {
public:
    TCoolStringList() = default;
    TCoolStringList(const TCoolStringList&) = delete;
    TCoolStringList& operator=(const TCoolStringList&) = delete;
    TCoolStringList(TCoolStringList&&) noexcept = default;
    TCoolStringList& operator=(TCoolStringList&&) noexcept = default;
    ~TCoolStringList() = default;

    // Appends a copy of text as the new last entry; returns its position.
    std::int32_t Add(std::string_view text);
    // Appends a copy of text with an object as the new last entry; returns its position.
    std::int32_t AddObject(std::string_view text, void* object);
    // Makes room for count more entries.
    void Reserve(std::int32_t count);
    std::int32_t Count() const { return static_cast<std::int32_t>(FStrings.size()); }
    // The text at a position counted from 0; throws std::out_of_range outside the list.
    std::string_view Strings(std::int32_t index) const;
    // The object at a position counted from 0 (null when none was given).
    void* Objects(std::int32_t index) const;
    // Removes every entry; frees no object and leaves FLastIndex as it is.
    void Clear();
    // Position of an entry equal to text by AnsiSameText, or -1. The search
    // starts at FLastIndex, wraps round to 0, and moves FLastIndex to the hit;
    // a FLastIndex outside the list starts it at 0.
    std::int32_t IndexOf(std::string_view text);

    // Keys are compared without regard to case by IndexOfKey when set.
    bool FIgnoreCase = true;
    // Position of the last hit of IndexOf, where its next search starts.
    std::int32_t FLastIndex = 0;

private:
    void CheckIndex(std::int32_t index) const;
    // Appends text without copying it; Add keeps the copy alive.
    std::int32_t AddView(std::string_view text);

    std::vector<std::string_view> FStrings;
    // Empty while no entry has an object.
    std::vector<void*> FObjects;
    // The copies made by Add; each keeps its address when the list grows.
    std::vector<std::unique_ptr<char[]>> FCopies;
};

// The text after the first "=" of a key line, untrimmed; empty when the line
// holds no "=" or ends with it.
std::string_view KeyLineValue(std::string_view line);

// Position of the first line of list whose key (the exact text before its
// first "=") equals name, or -1. Lines without "=" are skipped. Keys are
// compared by AnsiSameText when list.FIgnoreCase is set, byte for byte otherwise.
std::int32_t IndexOfKey(const TCoolStringList& list, const std::string& name);

// The value (text after the first "=") of the line at index, untrimmed.
std::string ValueAt(const TCoolStringList& list, std::int32_t index);

// The key lines of one section of a loaded store: a view into the store's
// text, valid while the store keeps its content. It reads like a key list
// (Count, Strings, FIgnoreCase) and works with IndexOfKey and ValueAt, but
// holds no copy of anything: each line is the 32-bit offset of its first byte
// in the text, and its end is found when asked.
class TKeyListView {
public:
    TKeyListView() = default;
    // text: the store's text of textSize bytes; lines: count offsets into it,
    // each the first byte of a trimmed line that holds "=".
    TKeyListView(const char* text, std::size_t textSize, const std::uint32_t* lines,
                 std::int32_t count, bool ignoreCase)
        : FIgnoreCase(ignoreCase), FText(text), FTextSize(textSize), FLines(lines), FCount(count) {}

    std::int32_t Count() const { return FCount; }
    // The key line at a position counted from 0, trimmed; throws
    // std::out_of_range outside the list.
    std::string_view Strings(std::int32_t index) const;
    // Where the line at index starts in the store's text.
    std::uint32_t Offset(std::int32_t index) const;
    // The store's text the lines lie in.
    std::string_view Text() const { return {FText, FTextSize}; }

    // Keys are compared without regard to case by IndexOfKey when set.
    bool FIgnoreCase = true;

private:
    const char* FText = nullptr;
    std::size_t FTextSize = 0;
    const std::uint32_t* FLines = nullptr;
    std::int32_t FCount = 0;
};

// True when the key line starting at offset in text has the key name (case
// blind when ignoreCase is set). Needs no search for the line's end: a key line
// holds its first "=" right after its key, and the key holds no line feed.
bool KeyLineHasKey(std::string_view text, std::uint32_t offset, std::string_view name,
                   bool ignoreCase);

// IndexOfKey and ValueAt over a store's key lines; the same rules as above.
std::int32_t IndexOfKey(const TKeyListView& list, const std::string& name);
std::string ValueAt(const TKeyListView& list, std::int32_t index);
