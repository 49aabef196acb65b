#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Line numbers of a scanned text (Ulinesplit.h), for tools that report by line: the
// offsets of its LFs, found with the one splitter, 4 bytes a line.
class TLineNumbers {
public:
    explicit TLineNumbers(std::string_view text);

    // The 1-based line (counting LFs before it) of the byte at offset.
    std::int32_t At(std::size_t offset) const;

private:
    std::vector<std::uint32_t> FLineFeeds;
};
