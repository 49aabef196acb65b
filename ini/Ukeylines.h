#pragma once

// Where a store's key lines start in its text, by their position in file order: one bit a
// byte of the text, set where a kept key line's first byte stands. Beside the bits, the
// number of lines before every block of 512 bits and the block of every 64th line, so that
// a position finds its line in a few steps (the block from the two tables, then the line
// among the block's eight words); a walk goes from one line to the next by the next bit set.
//
// A base of short lines has one key line every few bytes: a 32-bit offset a line would cost
// it twice its text. The bits cost 1/8 of the text whatever its lines, the two tables about
// 1/128 of it and 1/16 byte a line.
//
// The table lies in memory its owner provides (the store's arena, after the text), which
// the writer fills while the text is scanned.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace KeyLineDetail {

constexpr std::size_t kWordBits = 64;
constexpr std::size_t kBlockWords = 8;
constexpr std::size_t kBlockBits = kWordBits * kBlockWords;
// Every this many lines, the block the line lies in.
constexpr std::uint32_t kSampleEvery = 64;

} // namespace KeyLineDetail

// The lines of a table from one of them on, in file order. Next may be called only as long
// as lines are left: past the last one it would read beyond the table.
class TKeyLineCursor {
public:
    TKeyLineCursor() = default;
    TKeyLineCursor(const std::uint64_t* bits, std::size_t offset)
        : FBits(bits), FWord(offset / KeyLineDetail::kWordBits),
          FRest(bits[FWord] & (~std::uint64_t{0} << (offset % KeyLineDetail::kWordBits))) {}

    // Where the next line starts; the first call gives the line the cursor was made at.
    [[gnu::always_inline]] std::uint32_t Next() {
        while (FRest == 0) {
            FRest = FBits[++FWord];
        }
        const auto bit = static_cast<std::size_t>(std::countr_zero(FRest));
        FRest &= FRest - 1;
        return static_cast<std::uint32_t>(FWord * KeyLineDetail::kWordBits + bit);
    }

private:
    const std::uint64_t* FBits = nullptr;
    std::size_t FWord = 0;
    // The bits of the current word not yet given.
    std::uint64_t FRest = 0;
};

// A filled table: the offsets of Count() lines, each by its position.
class TKeyLines {
public:
    TKeyLines() = default;

    // The bytes a table over a text of textSize bytes takes at most: as many lines as the
    // text can hold (each takes at least an "=" and a LF). Only what Bytes() says is
    // written; the rest of the room need not be backed by memory.
    static std::size_t RoomFor(std::size_t textSize);

    std::uint32_t Count() const { return FCount; }
    // Where the line at position key (< Count()) starts in the text.
    std::uint32_t Offset(std::uint32_t key) const;
    // The lines from the one at position key (< Count()) on.
    TKeyLineCursor CursorAt(std::uint32_t key) const { return {FBits, Offset(key)}; }
    // The lines that start at or after offset (< the text's size), which at least one
    // does: a walk from where a run of lines is known to begin, without finding a position.
    TKeyLineCursor CursorFrom(std::size_t offset) const { return {FBits, offset}; }
    // The lines from the one at position key (< Count()) on, given that it is the first
    // line at or after offset (such as a section's header): looked for from offset while
    // it lies near, by its position past that, so that a section whose lines stand after
    // megabytes of dropped lines costs each walk a lookup, not a look at every byte's bit.
    TKeyLineCursor CursorNear(std::size_t offset, std::uint32_t key) const {
        // The line's word is not 0, so the look stops there at the latest.
        std::size_t word = offset / KeyLineDetail::kWordBits;
        if ((FBits[word] >> (offset % KeyLineDetail::kWordBits)) != 0) {
            return CursorFrom(offset);
        }
        for (const std::size_t last = word + kNearWords; word < last;) {
            if (FBits[++word] != 0) {
                return CursorFrom(offset);
            }
        }
        return CursorAt(key);
    }
    // The bytes of the room the table has written and reads: from its start, all of them.
    std::size_t Bytes() const { return FBytes; }

private:
    friend class TKeyLineWriter;
    friend class TKeyLineCounter;
    // How many words of bits CursorNear looks at before it finds the line by position,
    // which costs about as much.
    static constexpr std::size_t kNearWords = 8;

    const std::uint64_t* FBits = nullptr;
    // Per block, the lines before it; one more entry holds Count().
    const std::uint32_t* FBefore = nullptr;
    // Per kSampleEvery lines, the block of the first; one more entry holds the last block.
    const std::uint32_t* FSamples = nullptr;
    std::uint32_t FCount = 0;
    std::size_t FBytes = 0;
};

// How many lines of a table start before each of offsets asked in rising order, such as
// those of every section's header: the position of the first line at or after each. One
// pass over the bits between them, which jumps over whole blocks by their counts.
class TKeyLineCounter {
public:
    explicit TKeyLineCounter(const TKeyLines& lines) : FLines(lines) {}

    // How many lines start before offset (< the text's size, and no less than the offset
    // asked before).
    std::uint32_t Before(std::size_t offset);

private:
    const TKeyLines& FLines;
    // The lines before the word FWord.
    std::size_t FWord = 0;
    std::uint32_t FCount = 0;
};

// Fills a table in room of TKeyLines::RoomFor(textSize) bytes, 8-aligned, as a scan meets
// the lines of a text of textSize bytes: Add for each line, in text order, then Finish.
// A line costs the scan one bit set; the counts and samples are made at the end from the
// bits.
class TKeyLineWriter {
public:
    TKeyLineWriter() = default;
    TKeyLineWriter(void* room, std::size_t textSize);

    // A line starts at offset (< textSize), past every line added before.
    [[gnu::always_inline]] void Add(std::size_t offset) {
        if constexpr (std::endian::native == std::endian::little) {
            // Through the bit's byte, not its word: each line of a word set in the word
            // waits for the one before it, in memory, and a base of two-byte lines
            // loaded a fifth slower so; in bytes such a wait spans four lines at most.
            reinterpret_cast<unsigned char*>(FBits)[offset / 8] |=
                static_cast<unsigned char>(1u << (offset % 8));
        } else {
            FBits[offset / KeyLineDetail::kWordBits] |= std::uint64_t{1}
                                                        << (offset % KeyLineDetail::kWordBits);
        }
    }
    // Completes the tables; the writer is spent.
    TKeyLines Finish();

private:
    std::uint64_t* FBits = nullptr;
    std::size_t FTextSize = 0;
};
