#include "uPhraseCount.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

TBigCount::TBigCount(std::uint64_t value) {
    for (; value != 0; value >>= 32) {
        FLimbs.push_back(static_cast<std::uint32_t>(value));
    }
}

void TBigCount::Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : FLimbs) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        FLimbs.push_back(static_cast<std::uint32_t>(carry));
    }
    if (factor == 0) {
        FLimbs.clear();
    }
}

void TBigCount::Add(const TBigCount& other) {
    if (FLimbs.size() < other.FLimbs.size()) {
        FLimbs.resize(other.FLimbs.size(), 0);
    }
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < FLimbs.size(); ++i) {
        const std::uint64_t sum =
            std::uint64_t{FLimbs[i]} + (i < other.FLimbs.size() ? other.FLimbs[i] : 0) + carry;
        FLimbs[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    if (carry != 0) {
        FLimbs.push_back(static_cast<std::uint32_t>(carry));
    }
}

std::optional<std::uint64_t> TBigCount::ToUint64() const {
    if (FLimbs.size() > 2) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = FLimbs.size(); i-- > 0;) {
        value = (value << 32) | FLimbs[i];
    }
    return value;
}

std::string TBigCount::ToDecimal() const {
    if (FLimbs.empty()) {
        return "0";
    }
    // Nine digits at a time, from the lowest: each round divides the whole number by 10^9.
    constexpr std::uint32_t kChunk = 1000000000u;
    std::vector<std::uint32_t> rest = FLimbs;
    std::vector<std::uint32_t> chunks;
    while (!rest.empty()) {
        std::uint64_t remainder = 0;
        for (std::size_t i = rest.size(); i-- > 0;) {
            const std::uint64_t part = (remainder << 32) | rest[i];
            rest[i] = static_cast<std::uint32_t>(part / kChunk);
            remainder = part % kChunk;
        }
        chunks.push_back(static_cast<std::uint32_t>(remainder));
        while (!rest.empty() && rest.back() == 0) {
            rest.pop_back();
        }
    }
    std::string text = std::to_string(chunks.back());
    for (std::size_t i = chunks.size() - 1; i-- > 0;) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%09u", static_cast<unsigned>(chunks[i]));
        text += digits;
    }
    return text;
}

double TBigCount::Log2() const {
    if (FLimbs.empty()) {
        return -std::numeric_limits<double>::infinity();
    }
    // The top 64 bits carry all the precision a double has.
    const std::size_t top = FLimbs.size() - 1;
    double head = FLimbs[top];
    if (top > 0) {
        head = head * 4294967296.0 + FLimbs[top - 1];
    }
    return std::log2(head) + 32.0 * static_cast<double>(top > 0 ? top - 1 : 0);
}

std::strong_ordering operator<=>(const TBigCount& a, const TBigCount& b) {
    if (a.FLimbs.size() != b.FLimbs.size()) {
        return a.FLimbs.size() <=> b.FLimbs.size();
    }
    for (std::size_t i = a.FLimbs.size(); i-- > 0;) {
        if (a.FLimbs[i] != b.FLimbs[i]) {
            return a.FLimbs[i] <=> b.FLimbs[i];
        }
    }
    return std::strong_ordering::equal;
}

TPhraseCount CountPhrases(const TKindPlan& plan) {
    TPhraseCount count;
    for (std::size_t i = 0; i < plan.Slots().size(); ++i) {
        const std::size_t texts = plan.DistinctTexts(i).size();
        // A slot holds at most as many texts as its section has key lines, so 32 bits.
        count.Phrases.Multiply(static_cast<std::uint32_t>(texts));
        if (count.SmallestSlot == 0 || texts < count.SmallestTexts) {
            count.SmallestSlot = plan.Slots()[i].Number;
            count.SmallestTexts = texts;
        }
    }
    return count;
}

std::string RepeatLikelyAfter(const TBigCount& phrases) {
    const std::optional<std::uint64_t> small = phrases.ToUint64();
    if (small == 0u) {
        return "0";
    }
    if (small && *small < (std::uint64_t{1} << 24)) {
        // The chance that m presses give m different phrases, press by press.
        const auto n = static_cast<double>(*small);
        double allDifferent = 1;
        std::uint64_t presses = 1;
        while (allDifferent >= 0.5) {
            allDifferent *= 1 - static_cast<double>(presses) / n;
            ++presses;
        }
        return std::to_string(presses);
    }
    // m(m - 1) > 2 n ln 2 to first order, whose further terms are below one press here.
    const double log2Threshold = std::log2(2 * std::log(2.0)) + phrases.Log2();
    const double log10Presses = 0.5 * log2Threshold * std::log10(2.0);
    if (log10Presses < 18) {
        const long double threshold = std::exp2l(static_cast<long double>(log2Threshold));
        const long double root = 0.5L + std::sqrt(0.25L + threshold);
        return std::to_string(static_cast<std::uint64_t>(std::floor(root)) + 1);
    }
    const double exponent = std::floor(log10Presses);
    double mantissa = std::pow(10.0, log10Presses - exponent);
    char text[64];
    std::snprintf(text, sizeof text, "%.3fe+%.0f", mantissa, exponent);
    // 9.9996 rounds to "10.000": carry into the exponent.
    if (std::string(text).rfind("10.", 0) == 0) {
        mantissa /= 10;
        std::snprintf(text, sizeof text, "%.3fe+%.0f", mantissa, exponent + 1);
    }
    return text;
}
