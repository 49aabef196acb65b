#pragma once

// The one place that decides what a line of an INI file is, and what a key
// line's key and value are. The store's loader classifies every line with it
// (ClassifyPaddedLine, the same rules for text with room after it), and so
// does the walk over the lines of a loaded store (TCoolIni::TLineWalker): both
// see the same classes, by construction. Every lookup by key, the store's and
// the key list's, matches keys by LineHasKey. The helpers in SyntaxDetail are
// not for use elsewhere.

#include "Ucasefold.h"
#include "Uconvert.h"
#include "Ulinesplit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum class TLineKind : std::uint8_t {
    Blank,   // nothing but bytes 0x00-0x20
    Section, // "[...]" after trimming: opens a section
    Key,     // any other line holding "=": a key line of the current section
    Dropped, // any other line: no header and no "="; the format's comment
};

struct TLineClass {
    TLineKind Kind = TLineKind::Blank;
    // The line trimmed of the bytes 0x00-0x20 at both ends; empty when Blank.
    std::string_view Trimmed;
    // Section: the trimmed text between the brackets. Key: the exact text
    // before the first "=" (blanks before the "=" belong to it). Else empty.
    std::string_view Name;
};

namespace SyntaxDetail {

// The first "=" of [begin, end), or end. Padded: 16 bytes from begin may be
// read whatever end says, and one vector compare looks at them all. The key
// lengths of a base vary from line to line, so a byte loop would mispredict
// its exit on nearly every line, and so would a branch on the line's length.
template <bool Padded>
[[gnu::always_inline]] inline const char* FindEquals(const char* begin, const char* end) {
#if defined(__SSE2__)
    if constexpr (Padded) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        auto hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('='))));
        const auto length = static_cast<std::size_t>(end - begin);
        hits &= (1u << std::min<std::size_t>(length, 16)) - 1;
        if (hits != 0) {
            return begin + std::countr_zero(hits);
        }
        if (length <= 16) {
            return end;
        }
        begin += 16;
    }
#endif
    const void* found = std::memchr(begin, '=', static_cast<std::size_t>(end - begin));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// The end of [begin, end) without the bytes Trim removes; begin holds a byte
// that stays.
inline const char* TrimmedEnd(const char* begin, const char* end) {
    while (end > begin && IsTrimmedByte(end[-1])) {
        --end;
    }
    return end;
}

// ClassifyLine. The steps are ordered so that a caller using only the kind
// and where the trimmed line starts (the loader) pays for no more: the end of
// the trimmed line is needed only to tell a header, and otherwise computed
// last, where the optimiser drops it when unused.
// Always inlined: in the loader's loop a call would cost more than the work.
template <bool Padded> [[gnu::always_inline]] inline TLineClass Classify(std::string_view line) {
    TLineClass result;
    const char* begin = line.data();
    const char* end = begin + line.size();
    while (begin < end && IsTrimmedByte(*begin)) {
        ++begin;
    }
    if (begin == end) {
        return result;
    }
    if (*begin == '[') {
        const char* trimmedEnd = TrimmedEnd(begin, end);
        if (trimmedEnd - begin >= 2 && trimmedEnd[-1] == ']') {
            result.Kind = TLineKind::Section;
            result.Trimmed = std::string_view(begin, static_cast<std::size_t>(trimmedEnd - begin));
            result.Name = Trim(result.Trimmed.substr(1, result.Trimmed.size() - 2));
            return result;
        }
    }
    // The bytes cut off at the end are no "=", so the untrimmed end serves.
    const char* equals = FindEquals<Padded>(begin, end);
    result.Kind = equals != end ? TLineKind::Key : TLineKind::Dropped;
    if (equals != end) {
        result.Name = std::string_view(begin, static_cast<std::size_t>(equals - begin));
    }
    result.Trimmed =
        std::string_view(begin, static_cast<std::size_t>(TrimmedEnd(begin, end) - begin));
    return result;
}

} // namespace SyntaxDetail

// The class of one line. line: the line without its LF, with no CR other than
// in a run at its end (trimming removes those). Views point into line.
inline TLineClass ClassifyLine(std::string_view line) {
    return SyntaxDetail::Classify<false>(line);
}

// ClassifyLine for a line of which 16 bytes past its end may be read, as in
// a loaded store's text: the same result, found with fewer branches. Always
// inlined, as the engine it wraps, for the loops that classify every line.
[[gnu::always_inline]] inline TLineClass ClassifyPaddedLine(std::string_view line) {
    return SyntaxDetail::Classify<true>(line);
}

// The text after the first "=" of a key line, untrimmed; empty when the line holds no "="
// or ends with it.
inline std::string_view KeyLineValue(std::string_view line) {
    // The "=" ends a key, which is short: a plain walk finds it before a call to a library
    // search would have started, and this runs for every key line a count or a press reads.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '=') {
            return line.substr(i + 1);
        }
    }
    return {};
}

// A trimmed value without one pair of enclosing double quotes, when it has them (a lone
// double quote gives the empty text); else the value itself.
inline std::string_view Unquoted(std::string_view value) {
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
        return value.size() == 1 ? std::string_view{} : value.substr(1, value.size() - 2);
    }
    return value;
}

// The value of a key line as ReadString gives it: the text after its first "=", trimmed,
// then Unquoted. A view into keyLine.
inline std::string_view ValueAsRead(std::string_view keyLine) {
    return Unquoted(Trim(KeyLineValue(keyLine)));
}

// ValueAsRead of the key line of a scanned text (Ulinesplit.h) whose first "=" stands at
// equals: the same view, found from the "=" on, for a reader that met the "=" on its way.
// The bytes a trim of the line would cut from its end are trimmed from the value alike.
inline std::string_view ValueAfterEquals(const char* equals) {
    const char* value = equals + 1;
    return Unquoted(
        Trim(std::string_view(value, static_cast<std::size_t>(NextLineEnd(value) - value))));
}

// True when the line that starts at line.data() has the key name: its exact text before
// its first "=". Case-blind by folding when one is given, byte for byte otherwise. name
// must hold no "=" (a key never does; callers answer such names with no match). The line
// need not end where line does: the "=" must stand right after name, and no earlier "="
// can hide in name's place, so nothing past it is read.
inline bool LineHasKey(std::string_view line, std::string_view name, const TTextFolding* folding) {
    if (name.size() >= line.size() || line[name.size()] != '=') {
        return false;
    }
    const std::string_view key = line.substr(0, name.size());
    return folding != nullptr ? folding->Same(key, name) : key == name;
}
