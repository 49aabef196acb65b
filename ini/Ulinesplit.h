#pragma once

// The one way the lines of a scanned text are told apart. TTextScanner (Utextscan.h)
// applies the text rules once, where the bytes arrive; everything that reads lines later
// (the store's walk over its lines, its line numbers and key lines, a text stream's
// ReadLine) splits the scanned text here.
//
// A scanned text: it ends at the file's end or its first byte 0x1A; every CR of a line
// stands in one run at the line's end; and it is followed by a LF and readable padding
// (kTextPadding bytes past its end, Ufileutils.h).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SplitDetail {

// The LFs among the 32 bytes at from, one bit each.
[[gnu::always_inline]] inline std::uint32_t LineFeeds32(const char* from) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const auto low = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), lf)));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)), lf)));
    return low | (high << 16);
#else
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < 32; ++i) {
        mask |= from[i] == '\n' ? std::uint32_t{1} << i : 0;
    }
    return mask;
#endif
}

} // namespace SplitDetail

// The first LF at or after from, a position in a scanned text. The search reads 32 bytes
// at a time from the line's start, which holds most lines whole, so it seldom goes on
// (stepping through a fixed block's LFs would mispredict its end). Reads at most 31 bytes
// past the LF it finds, within the padding.
[[gnu::always_inline]] inline const char* NextLineEnd(const char* from) {
    std::uint32_t lfs = SplitDetail::LineFeeds32(from);
    while (lfs == 0) {
        from += 32;
        lfs = SplitDetail::LineFeeds32(from);
    }
    return from + std::countr_zero(lfs);
}

// The line's text without its CRs, for a line of a scanned text (its CRs stand in one run
// at its end).
inline std::string_view WithoutTrailingCrs(std::string_view line) {
    while (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// One line of a scanned text.
struct TSplitLine {
    // The line without its LF and its CRs.
    std::string_view Text;
    // No LF of the text ends it: the text's last line, and the text has no final LF.
    bool Unended = false;
};

// The line that starts at pos in the scanned text [text, text + size), pos < size; pos
// moves to the start of the next line (past size after the last one).
[[gnu::always_inline]] inline TSplitLine SplitLine(const char* text, std::size_t size,
                                                   std::size_t& pos) {
    const std::size_t start = pos;
    const auto end = static_cast<std::size_t>(NextLineEnd(text + start) - text);
    pos = end + 1;
    return {WithoutTrailingCrs(std::string_view(text + start, end - start)), end == size};
}
