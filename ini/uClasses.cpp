/*
 * Implements the owned key list, the read-only view over a store's key lines, and the key lookups
 * the two share. TCoolStringList keeps views in FStrings that point into its own heap copies
 * (FCopies), or an empty view for empty text, and it creates FObjects only when the first object
 * arrives, padding it with nulls. IndexOf walks from the list's cursor through FindFromCursor.
 * Each IndexOfKey goes through FirstWithKey, which asks for positions 0, 1, 2 and so on in turn,
 * so the view can serve lines from a sequential cursor.
 */
#include "uClasses.h"

#include "Uconvert.h"

#include <cstring>
#include <stdexcept>

namespace {

// How a list that holds no text of a base matches names without regard to case.
const TTextFolding kListFolding;

// The first position of a list of count lines, each given by lineAt, whose key is name.
template <typename TLineAt>
std::int32_t FirstWithKey(std::int32_t count, std::string_view name, const TTextFolding* folding,
                          TLineAt lineAt) {
    // A name holding "=" can never equal a key, so the scan is skipped: "a=b" never matches the
    // line "a=b=c", whose key is "a".
    if (name.find('=') != std::string_view::npos) {
        return -1; // a key is the text before the first "=", so it never holds one
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // The scan stops at the first hit, so with duplicate keys the earliest line wins.
        if (LineHasKey(lineAt(i), name, folding)) {
            return i;
        }
    }
    return -1;
}

} // namespace

void TCoolStringList::Reserve(std::int32_t count) {
    // A count of 0 or less reserves nothing; otherwise room is added on top of the current size,
    // so Reserve(10) on 5 entries makes room for 15.
    if (count > 0) {
        FStrings.reserve(FStrings.size() + static_cast<std::size_t>(count));
    }
}

std::int32_t TCoolStringList::AddView(std::string_view text) {
    FStrings.push_back(text);
    // Once FObjects exists it must stay as long as FStrings so that positions line up, hence the
    // null pad for entries without an object.
    if (!FObjects.empty()) {
        FObjects.push_back(nullptr);
    }
    return Count() - 1;
}

std::int32_t TCoolStringList::Add(std::string_view text) {
    // Empty text gets no copy, so FCopies can hold fewer entries than the list.
    if (text.empty()) {
        return AddView({});
    }
    // Each copy is its own heap block, so growing FCopies moves only the owning pointers and the
    // views in FStrings stay valid; memcpy fills the uninitialised block.
    FCopies.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    std::memcpy(FCopies.back().get(), text.data(), text.size());
    return AddView(std::string_view(FCopies.back().get(), text.size()));
}

std::int32_t TCoolStringList::AddObject(std::string_view text, void* object) {
    const std::int32_t index = Add(text);
    if (object != nullptr) {
        // On the first object, FObjects grows from empty to the list's length with nulls for
        // earlier entries; then the new last slot takes the object.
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
    // Entries added before any object have no slot in FObjects, so a position past its end reads
    // as null.
    return i < FObjects.size() ? FObjects[i] : nullptr;
}

void TCoolStringList::Clear() {
    // The views go first, before the copies they point into are freed; shrink_to_fit also hands
    // back the capacity.
    FStrings.clear();
    FStrings.shrink_to_fit();
    FObjects.clear();
    FObjects.shrink_to_fit();
    FCopies.clear();
    FCopies.shrink_to_fit();
}

std::int32_t TCoolStringList::IndexOf(std::string_view text) {
    std::int32_t taken = 0;
    // Tries every position once, starting at FLastIndex and wrapping: with 5 entries and
    // FLastIndex 3 the order is 3, 4, 0, 1, 2. A miss leaves FLastIndex unchanged.
    const std::int32_t found = FindFromCursor(
        Count(), FLastIndex, Count(),
        [&](std::int32_t i) {
            // This comparison always folds by kListFolding; FIgnoreCase affects only IndexOfKey.
            return kListFolding.Same(FStrings[static_cast<std::size_t>(i)], text);
        },
        taken);
    if (found >= 0) {
        FLastIndex = found;
    }
    return found;
}

std::int32_t IndexOfKey(const TCoolStringList& list, const std::string& name) {
    return FirstWithKey(list.Count(), name, list.FIgnoreCase ? &kListFolding : nullptr,
                        [&](std::int32_t i) { return list.Strings(i); });
}

std::string ValueAt(const TCoolStringList& list, std::int32_t index) {
    return std::string(KeyLineValue(list.Strings(index)));
}

std::string_view TKeyListView::Strings(std::int32_t index) const {
    return StringAt(Offset(index));
}

std::uint32_t TKeyListView::Offset(std::int32_t index) const {
    // The check is against the view's own count, so an index past this section throws even when
    // the store has more lines after it.
    if (index < 0 || index >= FCount) {
        throw std::out_of_range("TKeyListView: index out of range");
    }
    // FFirst is the section's first slot in the store's table: index 2 of a view with FFirst 40
    // reads slot 42.
    return FLines->Offset(FFirst + static_cast<std::uint32_t>(index));
}

std::int32_t IndexOfKey(const TKeyListView& list, const std::string& name) {
    const std::string_view text = list.Text();
    // FirstWithKey asks for the lines in order, from the first.
    TKeyLineCursor lines = list.Offsets();
    // The lambda ignores its index and takes the cursor's next offset; substr hands LineHasKey the
    // store's text from that line's start onward.
    return FirstWithKey(list.Count(), name, list.KeyFolding(),
                        [&](std::int32_t) { return text.substr(lines.Next()); });
}

std::string ValueAt(const TKeyListView& list, std::int32_t index) {
    return std::string(KeyLineValue(list.Strings(index)));
}
