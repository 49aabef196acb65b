#pragma once

#include "Ucasefold.h"
#include "Uinisyntax.h"
#include "Ukeylines.h"
#include "Ulinesplit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The search of every lookup that keeps a cursor (a key list's IndexOf, the store's
// sections): positions from `from` to count - 1, then from 0 round to from - 1, at most
// `steps` of them. The first position for which match(position) holds, or -1; `taken`
// receives how many positions were looked at. A `from` outside 0..count-1 starts at 0.
template <typename TMatch>
std::int32_t FindFromCursor(std::int32_t count, std::int32_t from, std::int32_t steps,
                            TMatch&& match, std::int32_t& taken) {
    std::int32_t i = from >= 0 && from < count ? from : 0;
    steps = steps < count ? steps : count;
    for (taken = 0; taken < steps;) {
        ++taken;
        if (match(i)) {
            return i;
        }
        i = i + 1 == count ? 0 : i + 1;
    }
    return -1;
}

// An ordered, never sorted list of byte strings, each with an object pointer
// that the list does not own: whoever stores objects frees them. Its lookups
// are the store's: IndexOf searches from its cursor as the store searches its
// sections, and IndexOfKey and ValueAt read its entries as key lines by the
// store's key rule (LineHasKey). A list holds no text of a base, so its case-
// blind matches fold by Windows-1251 (kAnsiFoldTable).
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

// Position of the first line of list whose key (the exact text before its
// first "=") equals name, or -1. Lines without "=" are skipped. Keys are
// compared by AnsiSameText when list.FIgnoreCase is set, byte for byte otherwise.
std::int32_t IndexOfKey(const TCoolStringList& list, const std::string& name);

// The value (text after the first "=") of the line at index, untrimmed.
std::string ValueAt(const TCoolStringList& list, std::int32_t index);

// The key lines of one section of a loaded store: a view into the store's
// text, valid while the store keeps its content. It reads like a key list
// (Count, Strings, FIgnoreCase) and works with IndexOfKey and ValueAt, but
// holds no copy of anything: each line is found by its position in the store's
// table of key lines (Ukeylines.h), and its end is found when asked.
class TKeyListView {
public:
    TKeyListView() = default;
    // text: the store's scanned text of textSize bytes (Ulinesplit.h); lines: the store's
    // key lines, each the first byte of a trimmed line that holds "=", of which the view
    // holds the count from position first on; from: an offset no later than the first of
    // them and past the line before it (such as the section's header); folding: how the
    // store matches names without regard to case.
    TKeyListView(const char* text, std::size_t textSize, const TKeyLines* lines,
                 std::uint32_t first, std::int32_t count, std::uint32_t from, bool ignoreCase,
                 const TTextFolding* folding)
        : FIgnoreCase(ignoreCase), FText(text), FTextSize(textSize), FLines(lines), FFirst(first),
          FCount(count), FFrom(from), FFolding(folding) {}

    std::int32_t Count() const { return FCount; }
    // The key line at a position counted from 0, trimmed; throws
    // std::out_of_range outside the list.
    std::string_view Strings(std::int32_t index) const;
    // The key line that starts at offset, one that Offset or Offsets gives, trimmed.
    // Inline: walks of a million slots read a line or two a slot through it.
    std::string_view StringAt(std::uint32_t offset) const {
        std::size_t pos = offset;
        // The line was stored trimmed: its first byte stays, only its end is cut back.
        return Trim(SplitLine(FText, FTextSize, pos).Text);
    }
    // Where the line at index starts in the store's text; throws std::out_of_range
    // outside the list.
    std::uint32_t Offset(std::int32_t index) const;
    // Where the lines start, in order from the first: Next() gives one line's offset a
    // call, Count() times at most. For walks over many lines, which a lookup by position
    // a line would slow down.
    TKeyLineCursor Offsets() const {
        return FCount > 0 ? FLines->CursorNear(FFrom, FFirst) : TKeyLineCursor();
    }
    // The store's text the lines lie in.
    std::string_view Text() const { return {FText, FTextSize}; }
    // How keys are matched by IndexOfKey: the store's folding when FIgnoreCase is set,
    // null (byte for byte) when it is clear.
    const TTextFolding* KeyFolding() const { return FIgnoreCase ? FFolding : nullptr; }

    // Keys are compared without regard to case by IndexOfKey when set.
    bool FIgnoreCase = true;

private:
    const char* FText = nullptr;
    std::size_t FTextSize = 0;
    const TKeyLines* FLines = nullptr;
    std::uint32_t FFirst = 0;
    std::int32_t FCount = 0;
    std::uint32_t FFrom = 0;
    const TTextFolding* FFolding = nullptr;
};

// IndexOfKey and ValueAt over a store's key lines; the same rules as above, with the
// store's folding.
std::int32_t IndexOfKey(const TKeyListView& list, const std::string& name);
std::string ValueAt(const TKeyListView& list, std::int32_t index);
