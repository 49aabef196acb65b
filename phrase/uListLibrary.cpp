/*
 * Indexes a base's list sections by folded name when built, and parses each list only at its first
 * Parsed call, caching the result. An "@" section whose rest is no name goes to FMisnamed; a later
 * section repeating a folded name goes to FShadowed, so Find always gives the first in file order.
 */
#include "uListLibrary.h"

TListLibrary::TListLibrary(const TCoolIni& base) : FBase(base) {
    for (std::int32_t i = 0; i < base.SectionCount(); ++i) {
        const std::string_view name = base.SectionName(i);
        if (name.empty() || name.front() != '@') {
            continue;
        }
        const std::string_view list = ListNameOf(name);
        if (!IsGrammarName(list)) {
            FMisnamed.push_back(i);
            continue;
        }
        const auto [at, added] =
            FByName.emplace(FoldedName(list), static_cast<std::int32_t>(FSections.size()));
        // The list index stored is FSections' size before the push, so Find's result is a position
        // in FSections.
        if (added) {
            FSections.push_back(i);
        } else {
            FShadowed.push_back(i);
        }
    }
    FParsed.resize(FSections.size());
}

std::int32_t TListLibrary::Find(std::string_view name) const {
    const auto found = FByName.find(FoldedName(name));
    return found == FByName.end() ? -1 : found->second;
}

const TParsedList& TListLibrary::Parsed(std::int32_t list) {
    // FParsed was sized to the list count, so list must lie in 0 to Count() - 1.
    std::unique_ptr<TParsedList>& parsed = FParsed[static_cast<std::size_t>(list)];
    if (!parsed) {
        parsed = std::make_unique<TParsedList>(ParseList(FBase, Section(list)));
    }
    return *parsed;
}
