#include "Ukeylines.h"

#include <algorithm>
#include <cstring>

using namespace KeyLineDetail;

namespace {

// The blocks of bits over a text of textSize bytes: one bit a byte, and one more bit, so
// that the text's end has a bit of its own.
std::size_t BlocksFor(std::size_t textSize) {
    return textSize / kBlockBits + 1;
}

std::size_t SamplesFor(std::size_t lines) {
    return lines / kSampleEvery + 2;
}

// Where the tables lie in the room: the bits, the lines before each block, the samples.
std::size_t BeforeAt(std::size_t blocks) {
    return blocks * kBlockWords * sizeof(std::uint64_t);
}

std::size_t SamplesAt(std::size_t blocks) {
    return BeforeAt(blocks) + (blocks + 1) * sizeof(std::uint32_t);
}

// The bits set in each byte of word, a byte each (a library call where the processor's
// own count cannot be assumed).
std::uint64_t ByteCounts(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    return (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101u;

std::uint32_t BitCount(std::uint64_t word) {
    return static_cast<std::uint32_t>((ByteCounts(word) * kEachByte) >> 56);
}

// The position of the set bit of word that has rank bits set below it (rank < its count).
std::size_t SelectInWord(std::uint64_t word, std::uint32_t rank) {
    // Byte k of upTo: the bits set in bytes 0..k. The byte of the bit is the number of
    // bytes whose sum is no more than rank.
    const std::uint64_t upTo = ByteCounts(word) * kEachByte;
    const std::uint64_t atMost =
        (((rank * kEachByte) | (0x80 * kEachByte)) - upTo) & (0x80 * kEachByte);
    const auto byte = static_cast<std::size_t>(((atMost >> 7) * kEachByte) >> 56);
    const auto before = static_cast<std::uint32_t>(((upTo << 8) >> (8 * byte)) & 0xFF);
    std::uint64_t bits = (word >> (8 * byte)) & 0xFF;
    for (rank -= before; rank > 0; --rank) {
        bits &= bits - 1;
    }
    return 8 * byte + static_cast<std::size_t>(std::countr_zero(bits));
}

// Fills before (the lines before each block) and samples (the block of every
// kSampleEvery-th line) from the bits of the blocks; returns the lines in all.
template <typename TBitCount>
[[gnu::always_inline]] inline std::uint32_t
CountLinesWith(const std::uint64_t* bits, std::size_t blocks, std::uint32_t* before,
               std::uint32_t* samples, TBitCount bitCount) {
    std::uint32_t lines = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::uint32_t first = lines;
        before[block] = first;
        for (std::size_t i = 0; i < kBlockWords; ++i) {
            lines += bitCount(bits[block * kBlockWords + i]);
        }
        // The samples whose lines lie in this block: from the first multiple of
        // kSampleEvery at or past the count before it, to the last below its end.
        for (std::uint32_t sample = (first + kSampleEvery - 1) / kSampleEvery;
             sample * kSampleEvery < lines; ++sample) {
            samples[sample] = static_cast<std::uint32_t>(block);
        }
    }
    return lines;
}

#if defined(__x86_64__)
// The count over a text of tens of megabytes takes a few milliseconds without the
// processor's own bit count, which the baseline x86-64 leaves out.
[[gnu::target("popcnt")]] std::uint32_t CountLinesPopcnt(const std::uint64_t* bits,
                                                         std::size_t blocks, std::uint32_t* before,
                                                         std::uint32_t* samples) {
    return CountLinesWith(bits, blocks, before, samples, [](std::uint64_t word) {
        return static_cast<std::uint32_t>(__builtin_popcountll(word));
    });
}
#endif

std::uint32_t CountLines(const std::uint64_t* bits, std::size_t blocks, std::uint32_t* before,
                         std::uint32_t* samples) {
#if defined(__x86_64__)
    static const bool hasPopcnt = __builtin_cpu_supports("popcnt");
    if (hasPopcnt) {
        return CountLinesPopcnt(bits, blocks, before, samples);
    }
#endif
    return CountLinesWith(bits, blocks, before, samples, BitCount);
}

} // namespace

std::size_t TKeyLines::RoomFor(std::size_t textSize) {
    return SamplesAt(BlocksFor(textSize)) + SamplesFor(textSize / 2 + 1) * sizeof(std::uint32_t);
}

std::uint32_t TKeyLines::Offset(std::uint32_t key) const {
    // The block that holds the line lies between the samples' blocks: the last of them with
    // no more than key lines before it. Blocks without lines (a long stretch of other lines)
    // share a count, and upper_bound passes over them in a few steps.
    const std::uint32_t sample = key / kSampleEvery;
    const std::uint32_t* const first = FBefore + FSamples[sample];
    const std::uint32_t* const last = FBefore + FSamples[sample + 1];
    const std::size_t block =
        static_cast<std::size_t>(std::upper_bound(first + 1, last + 1, key) - FBefore) - 1;
    std::uint32_t rank = key - FBefore[block];
    const std::uint64_t* word = FBits + block * kBlockWords;
    for (;; ++word) {
        const std::uint32_t inWord = BitCount(*word);
        if (rank < inWord) {
            break;
        }
        rank -= inWord;
    }
    return static_cast<std::uint32_t>(static_cast<std::size_t>(word - FBits) * kWordBits +
                                      SelectInWord(*word, rank));
}

std::uint32_t TKeyLineCounter::Before(std::size_t offset) {
    const std::size_t word = offset / kWordBits;
    if (word / kBlockWords > FWord / kBlockWords) {
        FWord = word / kBlockWords * kBlockWords;
        FCount = FLines.FBefore[word / kBlockWords];
    }
    for (; FWord < word; ++FWord) {
        FCount += BitCount(FLines.FBits[FWord]);
    }
    return FCount + BitCount(FLines.FBits[word] & ~(~std::uint64_t{0} << (offset % kWordBits)));
}

TKeyLineWriter::TKeyLineWriter(void* room, std::size_t textSize)
    : FBits(static_cast<std::uint64_t*>(room)), FTextSize(textSize) {
    // The room may hold an earlier load's tables.
    std::memset(FBits, 0, BeforeAt(BlocksFor(textSize)));
}

TKeyLines TKeyLineWriter::Finish() {
    const std::size_t blocks = BlocksFor(FTextSize);
    auto* const room = reinterpret_cast<unsigned char*>(FBits);
    auto* const before = reinterpret_cast<std::uint32_t*>(room + BeforeAt(blocks));
    auto* const samples = reinterpret_cast<std::uint32_t*>(room + SamplesAt(blocks));
    const std::uint32_t lines = CountLines(FBits, blocks, before, samples);
    before[blocks] = lines;
    // The lines of the last sample lie at most as far as the last block.
    samples[(lines + kSampleEvery - 1) / kSampleEvery] = static_cast<std::uint32_t>(blocks - 1);
    TKeyLines table;
    table.FBits = FBits;
    table.FBefore = before;
    table.FSamples = samples;
    table.FCount = lines;
    table.FBytes = SamplesAt(blocks) + SamplesFor(lines) * sizeof(std::uint32_t);
    *this = TKeyLineWriter();
    return table;
}
