#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// True when a and b are the same text without regard to case: ASCII letters
// and the Windows-1251 Cyrillic letters match their other case. The process
// locale plays no part, so the result is the same on every machine.
bool AnsiSameText(std::string_view a, std::string_view b);

// An ordered, never sorted list of byte strings, each with an object pointer
// that the list does not own: whoever stores objects frees them.
//
// The texts live in the list's own blocks, so adding a line costs no
// allocation of its own; Strings() views stay valid until Clear() or the
// list's destruction.
class TCoolStringList {
public:
    TCoolStringList() = default;
    TCoolStringList(const TCoolStringList&) = delete;
    TCoolStringList& operator=(const TCoolStringList&) = delete;
    TCoolStringList(TCoolStringList&& other) noexcept;
    TCoolStringList& operator=(TCoolStringList&& other) noexcept;
    ~TCoolStringList() = default;

    // Appends text as the new last entry; returns its position.
    std::int32_t Add(std::string_view text);
    // Appends text with an object as the new last entry; returns its position.
    std::int32_t AddObject(std::string_view text, void* object);
    std::int32_t Count() const { return static_cast<std::int32_t>(FEntries.size()); }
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
    struct TEntry {
        std::string_view Text;
        void* Object;
    };

    std::string_view Store(std::string_view text);

    std::vector<TEntry> FEntries;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FFree = nullptr;
    std::size_t FFreeSize = 0;
    std::size_t FNextBlockSize = 0;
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
