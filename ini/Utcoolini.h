#pragma once

#include "uClasses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Shows an error text with a caption (both UTF-8) and returns once the user
// has seen it.
using TShowErrorProc = void (*)(const std::string& text, const std::string& caption);

// Installs the process-wide hook through which a store with show errors set
// reports a file that exists but cannot be opened; null restores the default,
// which writes the caption and the text to stderr. Returns the hook it replaces.
TShowErrorProc SetShowErrorProc(TShowErrorProc proc);

// An INI-style text file, read whole when the store is created; it answers
// string and integer reads by section and key and never writes the file.
//
// Syntax: lines are trimmed of the bytes 0x00-0x20 and empty ones skipped; a
// line "[...]" opens a section named by its trimmed inside; any other line
// holding "=" is a key line of the current section, stored whole; every other
// line is dropped. Section names match without regard to case, keys too when
// ignoreCase is set. Reads start their section search at the section found
// last (the cursor), so of two sections of the same name a read finds the
// first one at or after the cursor.
class TCoolIni {
public:
    // A key line found by FindKey: Keys is the section's key list (null when
    // the section is missing), Index the line's position in it or -1.
    struct TFoundKey {
        const TCoolStringList* Keys = nullptr;
        std::int32_t Index = -1;
    };

    TCoolIni(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase);
    ~TCoolIni();
    TCoolIni(const TCoolIni&) = delete;
    TCoolIni& operator=(const TCoolIni&) = delete;

    // The value trimmed and unquoted (one pair of enclosing double quotes
    // removed); defaultValue, untouched, when the section or the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue);
    // The value as an integer of StrToIntOrDefault's syntax; defaultValue when
    // it is missing, empty or no integer.
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue);

    // Replaces the store's content by the file's. A missing file or a
    // directory gives an empty store; so does a file that cannot be opened,
    // reported through the show-errors hook when showErrors is set.
    void LoadFromFile(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase);
    // Frees every section and its key list.
    void Clear();
    // Finds the section (moving the cursor to it) and the key's line in it.
    TFoundKey FindKey(const std::string& section, const std::string& key);

    // The sections in file order, named as stored after trimming.
    std::int32_t SectionCount() const { return static_cast<std::int32_t>(FSections.size()); }
    const std::string& SectionName(std::int32_t index) const;
    const TCoolStringList& SectionKeys(std::int32_t index) const;

private:
    struct TSection {
        std::string Name;
        TCoolStringList Keys;
    };

    const TSection& SectionAt(std::int32_t index) const;

    // The file's text, which the key lists' lines point into.
    std::unique_ptr<char[]> FText;
    std::vector<TSection> FSections;
    std::string FFileName;
    std::int32_t FSectionIndex = 0;
    bool FReadOnly = true;
    bool FShowErrors = false;
    bool FIgnoreCase = true;
};
