#pragma once

#include "Utcoolini.h"
#include "uRandom.h"

#include <cstdint>
#include <string>
#include <vector>

// "Без названия" in Windows-1251, the code page of the base and of the program's own texts.
inline constexpr char kNoName[] = "\xC1\xE5\xE7 \xED\xE0\xE7\xE2\xE0\xED\xE8\xFF";

// The most kind names a catalogue holds. A base claiming more kinds than this
// (a typo such as Count=2147483647) would otherwise make billions of entries.
inline constexpr std::int32_t kMaxCatalogue = 100000;

struct TCatalogue {
    // The kind count as the base states it, before the cap.
    std::int32_t KindCount = 0;
    // Entry i names kind i + 1; at most kMaxCatalogue entries.
    std::vector<std::string> Names;
};

// The store over a base, opened the one way the program opens bases: read-only, errors
// not shown, names matched without regard to case. It reads the file as it stands now.
TCoolIni OpenBase(const std::string& baseFile);

// True when the base is there but could not be read (no permission, not a regular file,
// too large): the store is empty and its LoadErrorText says why.
bool BaseRefused(const TCoolIni& base);

// Reads the kind names of the base: one entry per kind number 1..KindCount (capped),
// kNoName where the kind or its name is missing. A missing base gives an empty catalogue.
TCatalogue ReadCatalogue(TCoolIni& base);
TCatalogue ReadCatalogue(const std::string& baseFile);

// Makes one phrase of kind `kind` from a freshly opened base: one alternative per slot,
// joined with nothing in between; draws once per slot whose count is not 0. A missing or
// unreadable base gives the empty phrase and draws nothing.
std::string MakePhrase(TCoolIni& base, std::int32_t kind, TRandomSource& random);
std::string MakePhrase(const std::string& baseFile, std::int32_t kind, TRandomSource& random);
