#pragma once

#include "Utcoolini.h"
#include "uListSyntax.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The lists of a loaded base, found by name and read when first asked for: a press reads
// only the lists its kind reaches, and a tool that goes over every kind reads each list
// once. Valid while the store keeps its content.
class TListLibrary {
public:
    explicit TListLibrary(const TCoolIni& base);

    const TCoolIni& Base() const { return FBase; }
    // The lists, one a name: the first section in file order that declares the name.
    std::int32_t Count() const { return static_cast<std::int32_t>(FSections.size()); }
    // The list a name names (matched as names are), or -1.
    std::int32_t Find(std::string_view name) const;
    std::int32_t Section(std::int32_t list) const {
        return FSections[static_cast<std::size_t>(list)];
    }
    // The list's section, read at the first ask.
    const TParsedList& Parsed(std::int32_t list);

    // For check: the list sections that declare a name declared before them (no reference
    // reaches them), and those whose name is no name.
    const std::vector<std::int32_t>& Shadowed() const { return FShadowed; }
    const std::vector<std::int32_t>& Misnamed() const { return FMisnamed; }

private:
    const TCoolIni& FBase;
    std::unordered_map<std::string, std::int32_t> FByName;
    std::vector<std::int32_t> FSections;
    std::vector<std::unique_ptr<TParsedList>> FParsed;
    std::vector<std::int32_t> FShadowed;
    std::vector<std::int32_t> FMisnamed;
};
