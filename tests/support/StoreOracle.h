#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A reader of the store's file syntax written from its rules alone, with nothing of the
// store's code: its own line splitting, trimming, folding, UTF-8 check and integer syntax,
// and plain linear searches. Tests and the store's fuzz target compare it with TCoolIni
// read for read.
//
// The rules, as it applies them to the file's bytes:
// - the text ends at the first byte 0x1A; every CR is dropped; lines end at LF, the last
//   one needs none;
// - lines are trimmed of the bytes 0x00-0x20; "[...]" opens a section named by its inside,
//   trimmed; a line holding "=" within a section is a key line; everything else is dropped;
// - a key is the exact text before a line's first "="; the value, what follows it,
//   trimmed, then without one pair of enclosing double quotes;
// - section names match without regard to case, keys too when ignoreCase is set; case is
//   folded by letters of UTF-8 (A-Z, А-Я, Ё) when the whole text is UTF-8, else by those
//   of Windows-1251;
// - a section search starts at the section found last and wraps round; the first key
//   line with the key wins;
// - integers: blanks, then a signed decimal within 32 bits, or "$", "x", "X", "0x", "0X"
//   and up to 32 bits of hex digits, taken as signed; nothing after.
class TStoreOracle {
public:
    TStoreOracle(std::string_view fileBytes, bool ignoreCase);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue);
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue);

    std::size_t SectionCount() const { return FSections.size(); }
    bool Utf8() const { return FUtf8; }

private:
    struct TSection {
        std::string Name;
        std::vector<std::string> Lines;
    };

    bool SameName(const std::string& a, const std::string& b) const;

    std::vector<TSection> FSections;
    std::size_t FCursor = 0;
    bool FIgnoreCase;
    bool FUtf8 = true;
};
