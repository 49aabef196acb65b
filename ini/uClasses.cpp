#include "uClasses.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

// Maps every byte to its lower-case form: ASCII A-Z, and the Cyrillic
// capitals of Windows-1251 to their small letters.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<unsigned char>(i);
    }
    for (unsigned c = 'A'; c <= 'Z'; ++c) {
        table[c] = static_cast<unsigned char>(c + 0x20);
    }
    for (unsigned c = 0xC0; c <= 0xDF; ++c) { // А-Я -> а-я
        table[c] = static_cast<unsigned char>(c + 0x20);
    }
    // Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ -> ђ ѓ љ њ ќ ћ џ ў ј ґ ё є ї і ѕ
    constexpr std::array<std::pair<unsigned char, unsigned char>, 15> pairs{{{0x80, 0x90},
                                                                             {0x81, 0x83},
                                                                             {0x8A, 0x9A},
                                                                             {0x8C, 0x9C},
                                                                             {0x8D, 0x9D},
                                                                             {0x8E, 0x9E},
                                                                             {0x8F, 0x9F},
                                                                             {0xA1, 0xA2},
                                                                             {0xA3, 0xBC},
                                                                             {0xA5, 0xB4},
                                                                             {0xA8, 0xB8},
                                                                             {0xAA, 0xBA},
                                                                             {0xAF, 0xBF},
                                                                             {0xB2, 0xB3},
                                                                             {0xBD, 0xBE}}};
    for (const auto& [upper, lower] : pairs) {
        table[upper] = lower;
    }
    return table;
}

constexpr std::array<unsigned char, 256> FoldTable = MakeFoldTable();

} // namespace

bool AnsiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldTable[static_cast<unsigned char>(a[i])] !=
            FoldTable[static_cast<unsigned char>(b[i])]) {
            return false;
        }
    }
    return true;
}

void TCoolStringList::Reserve(std::int32_t count) {
    if (count > 0) {
        FStrings.reserve(FStrings.size() + static_cast<std::size_t>(count));
    }
}

std::int32_t TCoolStringList::AddView(std::string_view text) {
    FStrings.push_back(text);
    if (!FObjects.empty()) {
        FObjects.push_back(nullptr);
    }
    return Count() - 1;
}

std::int32_t TCoolStringList::Add(std::string_view text) {
    if (text.empty()) {
        return AddView({});
    }
    FCopies.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    std::memcpy(FCopies.back().get(), text.data(), text.size());
    return AddView(std::string_view(FCopies.back().get(), text.size()));
}

std::int32_t TCoolStringList::AddObject(std::string_view text, void* object) {
    const std::int32_t index = Add(text);
    if (object != nullptr) {
        FObjects.resize(FStrings.size(), nullptr);
        FObjects.back() = object;
    }
    return index;
}

void TCoolStringList::CheckIndex(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("TCoolStringList: index out of range");
    }
}

std::string_view TCoolStringList::Strings(std::int32_t index) const {
    CheckIndex(index);
    return FStrings[static_cast<std::size_t>(index)];
}

void* TCoolStringList::Objects(std::int32_t index) const {
    CheckIndex(index);
    const auto i = static_cast<std::size_t>(index);
    return i < FObjects.size() ? FObjects[i] : nullptr;
}

void TCoolStringList::Clear() {
    FStrings.clear();
    FStrings.shrink_to_fit();
    FObjects.clear();
    FObjects.shrink_to_fit();
    FCopies.clear();
    FCopies.shrink_to_fit();
}

std::int32_t TCoolStringList::IndexOf(std::string_view text) {
    const std::int32_t count = Count();
    const std::int32_t start = FLastIndex >= 0 && FLastIndex < count ? FLastIndex : 0;
    for (std::int32_t step = 0; step < count; ++step) {
        const std::int32_t i = (start + step) % count;
        if (AnsiSameText(FStrings[static_cast<std::size_t>(i)], text)) {
            FLastIndex = i;
            return i;
        }
    }
    return -1;
}

std::string_view KeyLineValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
}

std::int32_t IndexOfKey(const TCoolStringList& list, const std::string& name) {
    const std::int32_t count = list.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view line = list.Strings(i);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        if (list.FIgnoreCase ? AnsiSameText(key, name) : key == name) {
            return i;
        }
    }
    return -1;
}

std::string ValueAt(const TCoolStringList& list, std::int32_t index) {
    return std::string(KeyLineValue(list.Strings(index)));
}
