#include "uSeenPhrases.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kTagBits = 16;
constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;
constexpr int kFirstBits = 10;

// libstdc++'s string hash mixes every byte into every bit, the top ones that pick a slot
// among them.
std::uint64_t StringHash(std::string_view phrase) {
    return std::hash<std::string_view>{}(phrase);
}

} // namespace

TSeenPhrases::TSeenPhrases(TRemake remake, THash hash)
    : FRemake(std::move(remake)), FHash(hash != nullptr ? hash : StringHash),
      FSlots(std::size_t{1} << kFirstBits, 0), FBits(kFirstBits) {
}

bool TSeenPhrases::Insert(std::string_view phrase, std::uint64_t origin) {
    if (origin > kMaxOrigin) {
        throw std::length_error("TSeenPhrases: origin out of range");
    }
    const std::uint64_t hash = FHash(phrase);
    const std::uint64_t tag = hash & kTagMask;
    const std::size_t mask = FSlots.size() - 1;
    std::size_t at = Home(hash, FBits);
    for (; FSlots[at] != 0; at = (at + 1) & mask) {
        if ((FSlots[at] & kTagMask) == tag && FRemake((FSlots[at] >> kTagBits) - 1) == phrase) {
            return false;
        }
    }
    FSlots[at] = ((origin + 1) << kTagBits) | tag;
    if (++FSize > FSlots.size() / 5 * 4) {
        Grow();
    }
    return true;
}

void TSeenPhrases::Grow() {
    // The slots keep no hash but their tag: each phrase is made again to find its place.
    std::vector<std::uint64_t> old(FSlots.size() * 2, 0);
    old.swap(FSlots);
    ++FBits;
    const std::size_t mask = FSlots.size() - 1;
    for (const std::uint64_t entry : old) {
        if (entry == 0) {
            continue;
        }
        std::size_t at = Home(FHash(FRemake((entry >> kTagBits) - 1)), FBits);
        while (FSlots[at] != 0) {
            at = (at + 1) & mask;
        }
        FSlots[at] = entry;
    }
}
