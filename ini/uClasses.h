#pragma once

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
    // Appends text without copying it: its bytes must stay in place for as
    // long as the list is used. The INI store keeps the text of its file for
    // as long as its key lists, and so fills them without a copy per line.
    std::int32_t AddView(std::string_view text);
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
