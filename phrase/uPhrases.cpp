#include "uPhrases.h"

#include "Utcoolini.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

constexpr char kConfigSection[] = "Config";
constexpr char kCountKey[] = "Count";
constexpr char kNameKey[] = "name";

// The store over the base, opened the one way the program ever opens it.
TCoolIni OpenBase(const std::string& baseFile) {
    return TCoolIni(baseFile, /*readOnly=*/true, /*showErrors=*/false, /*ignoreCase=*/true);
}

// The value of `text` when it is a positive number written the way std::to_string
// writes it (no sign, no leading zero) and no larger than `limit`; 0 otherwise.
std::int32_t PlainNumberUpTo(std::string_view text, std::int32_t limit) {
    if (text.empty() || text.size() > 10 || text.front() == '0') {
        return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > limit) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// The numbers n in 1..limit for which the store holds a section named prefix + n,
// ascending, each once. A read of a section the store lacks changes nothing (no
// value, no cursor move), so walking only these numbers gives exactly the reads of
// walking all of 1..limit, without billions of empty rounds for an absurd count.
// The names asked for are digits, '.' and '-', which have no case, so the store's
// case-blind match reduces to byte equality here.
std::vector<std::int32_t> PresentNumbers(const TCoolIni& ini, std::string_view prefix,
                                         std::int32_t limit) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < ini.SectionCount(); ++i) {
        const std::string_view name = ini.SectionName(i);
        if (name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        if (const std::int32_t n = PlainNumberUpTo(name.substr(prefix.size()), limit); n > 0) {
            numbers.push_back(n);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

TCatalogue ReadCatalogue(const std::string& baseFile) {
    TCoolIni ini = OpenBase(baseFile);
    TCatalogue catalogue;
    catalogue.KindCount = ini.ReadInteger(kConfigSection, kCountKey, 0);
    const std::int32_t entries = std::min(catalogue.KindCount, kMaxCatalogue);
    if (entries < 1) {
        return catalogue;
    }
    catalogue.Names.reserve(static_cast<std::size_t>(entries));
    const std::vector<std::int32_t> present = PresentNumbers(ini, "", entries);
    auto next = present.begin();
    for (std::int32_t kind = 1; kind <= entries; ++kind) {
        if (next != present.end() && *next == kind) {
            catalogue.Names.push_back(ini.ReadString(std::to_string(kind), kNameKey, kNoName));
            ++next;
        } else {
            catalogue.Names.emplace_back(kNoName);
        }
    }
    return catalogue;
}

std::string MakePhrase(const std::string& baseFile, std::int32_t kind, TRandomSource& random) {
    TCoolIni ini = OpenBase(baseFile);
    const std::string kindSection = std::to_string(kind);
    const std::int32_t slots = ini.ReadInteger(kindSection, kCountKey, 0);
    std::string phrase;
    if (slots < 1) {
        return phrase;
    }
    const std::string prefix = kindSection + '.';
    for (const std::int32_t slot : PresentNumbers(ini, prefix, slots)) {
        const std::string section = prefix + std::to_string(slot);
        const std::int32_t count = ini.ReadInteger(section, kCountKey, 0);
        // The draw is never negative, so the remainder is 0..|count|-1 for either sign.
        const std::int32_t index = count != 0 ? random.DrawRandom() % count : 0;
        // A count of -2147483648 allows index 2147483647, whose key lies past the int range.
        phrase += ini.ReadString(section, std::to_string(std::int64_t{index} + 1), "");
    }
    return phrase;
}
