/*
 * Maps byte offsets of a scanned text to 1-based line numbers by binary search over the sorted
 * offsets of its LFs.
 */
#include "Ulinenumbers.h"

#include "Ulinesplit.h"

#include <algorithm>

TLineNumbers::TLineNumbers(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        SplitLine(text.data(), text.size(), pos);
        // An unended last line leaves pos at size + 1, so only real LFs are kept.
        if (pos <= text.size()) {
            FLineFeeds.push_back(static_cast<std::uint32_t>(pos - 1));
        }
    }
}

std::int32_t TLineNumbers::At(std::size_t offset) const {
    // Counts the LFs strictly before offset, so an LF byte belongs to the line it ends.
    const auto before = std::lower_bound(FLineFeeds.begin(), FLineFeeds.end(), offset);
    return static_cast<std::int32_t>(before - FLineFeeds.begin()) + 1;
}
