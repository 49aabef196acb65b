#pragma once

// The text rules, applied once, where the bytes of a file arrive:
// - every CR (0x0D) is dropped wherever it stands;
// - a byte 0x1A ends the text: neither it nor anything after it is read;
// - a line ends at LF (0x0A), and the last line needs none.
// TTextScanner goes over a text in 64-byte blocks, finds its lines and hands each to a
// sink; in passing it leaves the text scanned (Ulinesplit.h) for every later reader:
// cut at its first 0x1A, and every line's CRs moved, in place, to one run at its end.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define KVIRLAN_HAVE_AVX2_SCAN 1
#endif

// Whether scans may use AVX2 where the processor has it (the default); false keeps them
// to the portable scan, which tests check as well.
void AllowWideTextScan(bool allow);

// Drops every CR of the line [line, line + length) in place and fills the bytes freed at
// its end with CRs, so that the line keeps its place and length in its buffer. Returns the
// length of the text without CRs.
std::size_t CompactCrs(char* line, std::size_t length);

namespace ScanDetail {

constexpr std::size_t kBlock = 64;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

inline std::uint64_t LowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// The bytes of a 64-byte block equal to c, one bit each.
inline std::uint64_t BlockBytesEqual(const char* block, char c) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
                << (16 * part);
    }
#else
    for (std::size_t i = 0; i < kBlock; ++i) {
        mask |= block[i] == c ? std::uint64_t{1} << i : 0;
    }
#endif
    return mask;
}

// What the scan of a block needs: its LFs, and whether it holds a lone CR (a CR not right
// before a LF) or a 0x1A, which are rare and looked at again byte by byte. Reads the byte
// after the block too.
struct TBlockMasks {
    std::uint64_t Lf = 0;
    bool Rare = false;
};

inline TBlockMasks ScanBlockPortable(const char* block) {
    TBlockMasks masks;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8(0x1A);
    __m128i rare = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const char* at = block + 16 * part;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        masks.Lf |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
                    << (16 * part);
        rare = _mm_or_si128(rare,
                            _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, cr)));
        rare = _mm_or_si128(rare, _mm_cmpeq_epi8(bytes, sub));
    }
    masks.Rare = _mm_movemask_epi8(rare) != 0;
#else
    for (std::size_t i = 0; i < kBlock; ++i) {
        masks.Lf |= block[i] == '\n' ? std::uint64_t{1} << i : 0;
        masks.Rare |= block[i] == 0x1A || (block[i] == '\r' && block[i + 1] != '\n');
    }
#endif
    return masks;
}

#if defined(KVIRLAN_HAVE_AVX2_SCAN)
[[gnu::target("avx2")]] inline TBlockMasks ScanBlockAvx2(const char* block) {
    TBlockMasks masks;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i sub = _mm256_set1_epi8(0x1A);
    __m256i rare = _mm256_setzero_si256();
    for (int part = 0; part < 2; ++part) {
        const char* at = block + 32 * part;
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        masks.Lf |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf))))
                    << (32 * part);
        rare = _mm256_or_si256(
            rare, _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(bytes, cr)));
        rare = _mm256_or_si256(rare, _mm256_cmpeq_epi8(bytes, sub));
    }
    masks.Rare = _mm256_movemask_epi8(rare) != 0;
    return masks;
}

// True when the processor has AVX2 and scans may use it.
bool UseAvx2();
#endif

} // namespace ScanDetail

// The single pass over a text that may still be arriving: it takes 64-byte blocks whose
// bytes (and the byte after) have been read, finds their LFs by the block masks and hands
// every line to sink(std::string_view line), in order, without its LF. A line holding a
// lone CR is compacted in place first; every other line is handed as it lies, its CRs (if
// any) in one run at its end. Lines are views into the text.
template <typename TSink> class TTextScanner {
public:
    TTextScanner(char* data, TSink sink) : FData(data), FSink(sink) {}

    // Scans every block that lies, with the byte after it, below ready.
    void Scan(std::size_t ready) {
#if defined(KVIRLAN_HAVE_AVX2_SCAN)
        if (ScanDetail::UseAvx2()) {
            ScanAvx2(ready);
            return;
        }
#endif
        for (; FBase + kBlock < ready && FEnd == kNone; FBase += kBlock) {
            const ScanDetail::TBlockMasks masks = ScanDetail::ScanBlockPortable(FData + FBase);
            TakeBlock(masks.Lf, masks.Rare, kNone);
        }
    }

    // Scans the rest of a text of size bytes, followed by a LF and padding. Returns where
    // the text ends: size, or its first 0x1A, where a LF then stands.
    std::size_t Finish(std::size_t size) {
        for (; FBase < size && FEnd == kNone; FBase += kBlock) {
            const ScanDetail::TBlockMasks masks = ScanDetail::ScanBlockPortable(FData + FBase);
            TakeBlock(masks.Lf, masks.Rare, size);
        }
        const std::size_t end = FEnd != kNone ? FEnd : size;
        if (FLineStart < end) {
            FBlockLone = 0; // no lone CR is left past the last line
            TakeLine(FLineStart, end);
        }
        return end;
    }

    // True once a 0x1A has ended the text: nothing after it need be read.
    bool Ended() const {
        return FEnd != kNone;
    }

    TSink& Sink() {
        return FSink;
    }

private:
    static constexpr std::size_t kBlock = ScanDetail::kBlock;
    static constexpr std::size_t kNone = ScanDetail::kNone;

#if defined(KVIRLAN_HAVE_AVX2_SCAN)
    [[gnu::target("avx2")]] void ScanAvx2(std::size_t ready) {
        for (; FBase + kBlock < ready && FEnd == kNone; FBase += kBlock) {
            const ScanDetail::TBlockMasks masks = ScanDetail::ScanBlockAvx2(FData + FBase);
            TakeBlock(masks.Lf, masks.Rare, kNone);
        }
    }
#endif

    // The block at FBase; limit is where the text ends when it ends in this block, kNone
    // otherwise.
    [[gnu::always_inline]] void TakeBlock(std::uint64_t lf, bool rare, std::size_t limit) {
        const std::uint64_t valid =
            limit == kNone ? ~std::uint64_t{0} : ScanDetail::LowBits(limit - FBase);
        FBlockLone = 0;
        if (rare) [[unlikely]] {
            lf = TakeRareBlock(valid);
        }
        for (lf &= valid; lf != 0; lf &= lf - 1) {
            const std::size_t end = FBase + static_cast<std::size_t>(std::countr_zero(lf));
            TakeLine(FLineStart, end);
            FLineStart = end + 1;
        }
    }

    // A block with a 0x1A or a lone CR, byte by byte: the text ends at its first 0x1A; the
    // lone CRs are noted for the lines that hold them. Returns the block's LFs that are
    // still text.
    [[gnu::noinline]] std::uint64_t TakeRareBlock(std::uint64_t valid) {
        char* block = FData + FBase;
        if (const std::uint64_t sub = ScanDetail::BlockBytesEqual(block, 0x1A) & valid; sub != 0) {
            FEnd = FBase + static_cast<std::size_t>(std::countr_zero(sub));
            // A LF stands for the end, so that a CR before it is no lone CR.
            FData[FEnd] = '\n';
            valid = ScanDetail::LowBits(FEnd - FBase);
        }
        const std::uint64_t lf = ScanDetail::BlockBytesEqual(block, '\n');
        const std::uint64_t beforeLf =
            (lf >> 1) | (static_cast<std::uint64_t>(block[kBlock] == '\n') << 63);
        FBlockLone = ScanDetail::BlockBytesEqual(block, '\r') & ~beforeLf & valid;
        if (FBlockLone != 0 && FPendingLone == kNone) {
            FPendingLone = FBase + static_cast<std::size_t>(std::countr_zero(FBlockLone));
        }
        return lf & valid;
    }

    [[gnu::always_inline]] void TakeLine(std::size_t begin, std::size_t end) {
        std::size_t length = end - begin;
        if (FPendingLone < end) [[unlikely]] {
            length = CompactCrs(FData + begin, length);
            // The next lone CR past this line, if the current block shows one; later
            // blocks report their own.
            const std::size_t bit = end - FBase;
            const std::uint64_t rest =
                bit >= 63 ? 0 : FBlockLone & (~std::uint64_t{0} << (bit + 1));
            FPendingLone =
                rest != 0 ? FBase + static_cast<std::size_t>(std::countr_zero(rest)) : kNone;
        }
        FSink(std::string_view(FData + begin, length));
    }

    char* FData;
    TSink FSink;
    std::size_t FBase = 0;
    std::size_t FLineStart = 0;
    // Where a 0x1A ended the text, kNone while none has.
    std::size_t FEnd = kNone;
    // The first lone CR not yet compacted, kNone when none is known.
    std::size_t FPendingLone = kNone;
    // The lone CRs of the block being scanned.
    std::uint64_t FBlockLone = 0;
};
