#include "uClasses.h"

#include "Uconvert.h"

#include <cstring>
#include <stdexcept>

bool AnsiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (kAnsiFoldTable[static_cast<unsigned char>(a[i])] !=
            kAnsiFoldTable[static_cast<unsigned char>(b[i])]) {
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

std::string_view TKeyListView::Strings(std::int32_t index) const {
    const std::uint32_t begin = Offset(index);
    const void* lf = std::memchr(FText + begin, '\n', FTextSize - begin);
    const std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - FText) : FTextSize;
    // The line was stored trimmed: its first byte stays, only its end is cut back.
    return Trim(std::string_view(FText + begin, end - begin));
}

std::uint32_t TKeyListView::Offset(std::int32_t index) const {
    if (index < 0 || index >= FCount) {
        throw std::out_of_range("TKeyListView: index out of range");
    }
    return FLines[index];
}

bool KeyLineHasKey(std::string_view text, std::uint32_t offset, std::string_view name,
                   bool ignoreCase) {
    // The line's first "=" must stand right after name; and since name holds no
    // "=" (checked by the callers), no earlier "=" can hide in its place.
    const std::size_t equals = offset + name.size();
    if (equals >= text.size() || text[equals] != '=') {
        return false;
    }
    const std::string_view key = text.substr(offset, name.size());
    return ignoreCase ? AnsiSameText(key, name) : key == name;
}

std::int32_t IndexOfKey(const TKeyListView& list, const std::string& name) {
    if (name.find('=') != std::string::npos) {
        return -1; // a key is the text before the first "=", so it never holds one
    }
    const std::string_view text = list.Text();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (KeyLineHasKey(text, list.Offset(i), name, list.FIgnoreCase)) {
            return i;
        }
    }
    return -1;
}

std::string ValueAt(const TKeyListView& list, std::int32_t index) {
    return std::string(KeyLineValue(list.Strings(index)));
}
