#include "Uutf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes at once; the texts checked are mostly ASCII or mostly two-byte letters.
std::uint64_t Word(const unsigned char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

TTextBytes TextBytesOf(std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = at + bytes.size();
    bool high = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they are ASCII and two-byte forms, which is all
    // Russian text is: every lead byte C2-DF must have a continuation byte right after
    // it, and every continuation byte a lead right before it. Anything else (longer
    // forms, stray bytes) is left to the byte loop below, from the start of its form.
    unsigned carry = 0; // a lead byte ended the previous sixteen
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto highs = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (highs == 0 && carry == 0) {
            at += 16;
            continue;
        }
        // As signed bytes: continuations 80-BF are below -64, leads C2-DF from -62 to -33.
        const auto continuations =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
        const auto leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
        if ((highs & ~continuations & ~leads) != 0) {
            break;
        }
        if ((((leads << 1) | carry) & 0xFFFFu) != continuations) {
            return TTextBytes::Other;
        }
        high = high || highs != 0;
        carry = (leads >> 15) & 1u;
        at += 16;
    }
    at -= carry; // the byte loop takes the form whose lead ended the last sixteen
#endif
    while (at < end) {
        if (end - at >= 8 && (Word(at) & kHighBits) == 0) {
            at += 8;
            continue;
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        high = true;
        // Two-byte forms first: every Cyrillic letter is one.
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (end - at < 2 || !IsContinuation(at[1])) {
                return TTextBytes::Other;
            }
            at += 2;
            continue;
        }
        // The range of the second byte narrows where overlong forms, surrogates or
        // code points above U+10FFFF would begin; the further bytes are plain continuations.
        unsigned char low = 0x80;
        unsigned char top = 0xBF;
        std::ptrdiff_t length = 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            top = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            top = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return TTextBytes::Other;
        }
        if (end - at < length || at[1] < low || at[1] > top) {
            return TTextBytes::Other;
        }
        for (std::ptrdiff_t i = 2; i < length; ++i) {
            if (!IsContinuation(at[i])) {
                return TTextBytes::Other;
            }
        }
        at += length;
    }
    return high ? TTextBytes::Utf8 : TTextBytes::Ascii;
}

bool IsValidUtf8(std::string_view bytes) {
    return TextBytesOf(bytes) != TTextBytes::Other;
}
