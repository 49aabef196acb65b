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

// The position of the set bit of word that has rank bits set below it (rank < popcount).
std::size_t SelectInWord(std::uint64_t word, std::uint32_t rank) {
    std::size_t shift = 0;
    for (;;) {
        const auto inByte = static_cast<std::uint32_t>(std::popcount(word & 0xFF));
        if (rank < inByte) {
            break;
        }
        rank -= inByte;
        word >>= 8;
        shift += 8;
    }
    for (; rank > 0; --rank) {
        word &= word - 1;
    }
    return shift + static_cast<std::size_t>(std::countr_zero(word));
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
        const auto inWord = static_cast<std::uint32_t>(std::popcount(*word));
        if (rank < inWord) {
            break;
        }
        rank -= inWord;
    }
    return static_cast<std::uint32_t>(static_cast<std::size_t>(word - FBits) * kWordBits +
                                      SelectInWord(*word, rank));
}

TKeyLineWriter::TKeyLineWriter(void* room, std::size_t textSize)
    : FBits(static_cast<std::uint64_t*>(room)), FBlocks(BlocksFor(textSize)) {
    auto* const bytes = static_cast<unsigned char*>(room);
    FBefore = reinterpret_cast<std::uint32_t*>(bytes + BeforeAt(FBlocks));
    FSamples = reinterpret_cast<std::uint32_t*>(bytes + SamplesAt(FBlocks));
    // The room may hold an earlier load's tables.
    std::memset(FBits, 0, BeforeAt(FBlocks));
}

TKeyLines TKeyLineWriter::Finish() {
    std::uint32_t before = 0;
    for (std::size_t block = 0; block < FBlocks; ++block) {
        FBefore[block] = before;
        for (std::size_t i = 0; i < kBlockWords; ++i) {
            before += static_cast<std::uint32_t>(std::popcount(FBits[block * kBlockWords + i]));
        }
    }
    FBefore[FBlocks] = before;
    // The lines of the last sample lie at most as far as the last block.
    FSamples[(FCount + kSampleEvery - 1) / kSampleEvery] = static_cast<std::uint32_t>(FBlocks - 1);
    TKeyLines lines;
    lines.FBits = FBits;
    lines.FBefore = FBefore;
    lines.FSamples = FSamples;
    lines.FCount = FCount;
    lines.FBytes = SamplesAt(FBlocks) + SamplesFor(FCount) * sizeof(std::uint32_t);
    *this = TKeyLineWriter();
    return lines;
}
