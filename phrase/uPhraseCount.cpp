#include "uPhraseCount.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

__extension__ using TUint128 = unsigned __int128;
__extension__ using TInt128 = __int128;

using TLimbs = std::vector<std::uint32_t>;
using TLimbSpan = std::span<const std::uint32_t>;

constexpr std::uint32_t kRadix = 1000000000u;
constexpr int kRadixDigits = 9;

// Below this many limbs in the shorter factor the schoolbook product is the faster one.
constexpr std::size_t kTransformFrom = 48;
// Factors below this are counted and raised to their number, not multiplied one by one.
constexpr std::uint64_t kRepeatedBelow = 4096;

void Trim(TLimbs& limbs) {
    while (!limbs.empty() && limbs.back() == 0) {
        limbs.pop_back();
    }
}

// Adds `addend` into `sum` from limb `at` on; sum has room for the carry.
void AddAt(TLimbs& sum, TLimbSpan addend, std::size_t at) {
    std::uint32_t carry = 0;
    std::size_t i = 0;
    for (; i < addend.size() || carry != 0; ++i) {
        std::uint32_t limb = sum[at + i] + carry + (i < addend.size() ? addend[i] : 0);
        carry = limb >= kRadix ? 1 : 0;
        sum[at + i] = limb - carry * kRadix;
    }
}

TLimbs MultiplySchoolbook(TLimbSpan a, TLimbSpan b) {
    TLimbs product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Each step stays below 10^18 + 2 * 10^9, and the carry below 10^9.
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t step = product[i + j] + std::uint64_t{a[i]} * b[j] + carry;
            product[i + j] = static_cast<std::uint32_t>(step % kRadix);
            carry = step / kRadix;
        }
        product[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    return product;
}

// True when the processor runs AVX2 instructions. Only x86-64 has them: elsewhere the
// AVX2 copies of the transform's loops are compiled as the plain ones and never called.
#if defined(__x86_64__)
#define KVIRLAN_TARGET_AVX2 [[gnu::target("avx2")]]
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
#define KVIRLAN_TARGET_AVX2
constexpr bool HasAvx2() {
    return false;
}
#endif

// Arithmetic modulo a prime P = c * 2^k + 1 below 2^30 with the primitive root 3, whose
// transforms of up to 2^k points are exact. Products go through Montgomery's reduction
// (R = 2^32), which needs no division.
template <std::uint32_t P> struct TField {
    static constexpr std::uint32_t Mul(std::uint32_t a, std::uint32_t b) {
        return static_cast<std::uint32_t>(std::uint64_t{a} * b % P);
    }
    static constexpr std::uint32_t Pow(std::uint32_t base, std::uint64_t exponent) {
        std::uint32_t result = 1;
        for (; exponent != 0; exponent >>= 1) {
            if ((exponent & 1) != 0) {
                result = Mul(result, base);
            }
            base = Mul(base, base);
        }
        return result;
    }
    // -P^-1 modulo 2^32, by Newton's iteration (each step doubles the bits that are right).
    static constexpr std::uint32_t NegativeInverse() {
        std::uint32_t inverse = P;
        for (int i = 0; i < 4; ++i) {
            inverse *= 2 - P * inverse;
        }
        return 0u - inverse;
    }
    static constexpr std::uint32_t kNegativeInverse = NegativeInverse();
    // a * b / R modulo P, below 2P, for a * b below 4P^2 (as for a below 4P and b below P,
    // or both below 2P): the transforms keep their points below 2P, which spares a step a
    // butterfly, and P below 2^30 leaves room for that in 32 bits.
    [[gnu::always_inline]] static std::uint32_t MulLazy(std::uint32_t a, std::uint32_t b) {
        const std::uint64_t product = std::uint64_t{a} * b;
        const std::uint32_t m = static_cast<std::uint32_t>(product) * kNegativeInverse;
        return static_cast<std::uint32_t>((product + std::uint64_t{m} * P) >> 32);
    }
    // a * b / R modulo P, below P, for a and b below 2P.
    [[gnu::always_inline]] static std::uint32_t MulReduced(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t reduced = MulLazy(a, b);
        return reduced >= P ? reduced - P : reduced;
    }
    // a + b reduced below 2P, for a and b below 2P.
    [[gnu::always_inline]] static std::uint32_t AddLazy(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t sum = a + b;
        return sum >= 2 * P ? sum - 2 * P : sum;
    }
    // x * R modulo P: a factor that MulReduced turns into x.
    static std::uint32_t Montgomery(std::uint32_t x) {
        return static_cast<std::uint32_t>((std::uint64_t{x} << 32) % P);
    }

    // Entry h + j, for h a power of two, is w^j (times R) with w a root of unity of order
    // 2h: the twiddles of every level of a transform of up to `n` points, kept for the next.
    static const std::vector<std::uint32_t>& Roots(std::size_t n) {
        static std::vector<std::uint32_t> roots(2, Montgomery(1));
        for (std::size_t half = roots.size(); half < n; half *= 2) {
            roots.resize(2 * half);
            const std::uint32_t step = Pow(3, (P - 1) / (2 * half));
            std::uint32_t power = 1;
            for (std::size_t j = 0; j < half; ++j) {
                roots[half + j] = Montgomery(power);
                power = Mul(power, step);
            }
        }
        return roots;
    }

    // The transform of `values` in place (its size a power of two), by decimation in
    // frequency: the values come out in bit-reversed order. A product only multiplies them
    // point by point and transforms back with Reverse, so no pass ever sorts them.
    static void Forward(std::vector<std::uint32_t>& values) {
        const std::uint32_t* const roots = Roots(values.size()).data();
        if (HasAvx2()) {
            ForwardAvx2(values.data(), values.size(), roots);
        } else {
            ForwardLevels(values.data(), values.size(), roots);
        }
    }

    // The transform of values given in bit-reversed order, by decimation in time: the
    // result in natural order.
    static void Reverse(std::vector<std::uint32_t>& values) {
        const std::uint32_t* const roots = Roots(values.size()).data();
        if (HasAvx2()) {
            ReverseAvx2(values.data(), values.size(), roots);
        } else {
            ReverseLevels(values.data(), values.size(), roots);
        }
    }

    // The butterflies of the two transforms, level by level. Their inner loops are most of
    // the time a long product takes, and the compiler turns them into vector code: eight
    // points a step where the processor has AVX2, which the builds do not assume.
    [[gnu::always_inline]] static void ForwardLevels(std::uint32_t* values, std::size_t n,
                                                     const std::uint32_t* roots) {
        for (std::size_t half = n / 2; half >= 2; half /= 2) {
            for (std::size_t start = 0; start < n; start += 2 * half) {
                std::uint32_t* const low = values + start;
                std::uint32_t* const high = low + half;
                for (std::size_t k = 0; k < half; ++k) {
                    const std::uint32_t u = low[k];
                    const std::uint32_t v = high[k];
                    low[k] = AddLazy(u, v);
                    high[k] = MulLazy(u + 2 * P - v, roots[half + k]);
                }
            }
        }
        PairLevel(values, n);
    }
    // The level of single pairs, whose twiddle is 1: a sum and a difference each, in one
    // loop over the pairs rather than a loop of one step a pair.
    [[gnu::always_inline]] static void PairLevel(std::uint32_t* values, std::size_t n) {
        for (std::size_t j = 0; j < n; j += 2) {
            const std::uint32_t u = values[j];
            const std::uint32_t v = values[j + 1];
            values[j] = AddLazy(u, v);
            values[j + 1] = AddLazy(u, 2 * P - v);
        }
    }
    [[gnu::always_inline]] static void ReverseLevels(std::uint32_t* values, std::size_t n,
                                                     const std::uint32_t* roots) {
        PairLevel(values, n);
        for (std::size_t half = 2; half < n; half *= 2) {
            for (std::size_t start = 0; start < n; start += 2 * half) {
                std::uint32_t* const low = values + start;
                std::uint32_t* const high = low + half;
                for (std::size_t k = 0; k < half; ++k) {
                    const std::uint32_t u = low[k];
                    const std::uint32_t v = MulLazy(high[k], roots[half + k]);
                    low[k] = AddLazy(u, v);
                    high[k] = AddLazy(u, 2 * P - v);
                }
            }
        }
    }
    KVIRLAN_TARGET_AVX2 static void ForwardAvx2(std::uint32_t* values, std::size_t n,
                                                const std::uint32_t* roots) {
        ForwardLevels(values, n, roots);
    }
    KVIRLAN_TARGET_AVX2 static void ReverseAvx2(std::uint32_t* values, std::size_t n,
                                                const std::uint32_t* roots) {
        ReverseLevels(values, n, roots);
    }

    // The values modulo P, folded onto n points (limb i adds to point i mod n), which
    // leaves their cyclic convolution as it was.
    static std::vector<std::uint32_t> Residues(TLimbSpan limbs, std::size_t n) {
        std::vector<std::uint32_t> residues(n, 0);
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            const std::uint32_t sum = residues[i & (n - 1)] + limbs[i] % P;
            residues[i & (n - 1)] = sum >= P ? sum - P : sum;
        }
        return residues;
    }

    // The cyclic convolution of a and b over n points, modulo P; a square takes one
    // forward transform instead of two.
    static std::vector<std::uint32_t> Convolve(TLimbSpan a, TLimbSpan b, std::size_t n) {
        const bool square = a.data() == b.data() && a.size() == b.size();
        std::vector<std::uint32_t> x = Residues(a, n);
        Forward(x);
        std::vector<std::uint32_t> y;
        if (!square) {
            y = Residues(b, n);
            Forward(y);
        }
        const std::vector<std::uint32_t>& other = square ? x : y;
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = MulReduced(x[i], other[i]);
        }
        // Back: the transform of the transform is the sequence reversed, all but its first
        // point, times n; then 1/n. The pointwise products came out divided by R; the scale
        // takes that back too (n^-1 R^2, which MulReduced turns into n^-1 R).
        Reverse(x);
        std::reverse(x.begin() + 1, x.end());
        const std::uint32_t scale =
            Mul(Montgomery(Montgomery(1)), Pow(static_cast<std::uint32_t>(n % P), P - 2));
        for (std::uint32_t& value : x) {
            value = MulReduced(value, scale);
        }
        return x;
    }
};

// Three primes whose product (about 7.9 * 10^25) is above every coefficient of a product
// of two numbers of up to 2^22 limbs each (at most 2^22 * (10^9 - 1)^2), so that the
// coefficients come back exactly from their three remainders.
constexpr std::uint32_t kPrime1 = 998244353; // 119 * 2^23 + 1
constexpr std::uint32_t kPrime2 = 167772161; // 5 * 2^25 + 1
constexpr std::uint32_t kPrime3 = 469762049; // 7 * 2^26 + 1
// The longest transform all three allow.
constexpr std::size_t kLongestTransform = std::size_t{1} << 23;

// The coefficients of a * b from `from` on, each exact: below 2^22 * 10^18.
std::vector<TUint128> CoefficientsFrom(TLimbSpan a, TLimbSpan b, std::size_t from) {
    const std::size_t coefficients = a.size() + b.size() - 1;
    std::vector<TUint128> high(coefficients > from ? coefficients - from : 0, 0);
    for (std::size_t j = from; j < coefficients; ++j) {
        const std::size_t first = j >= b.size() ? j - (b.size() - 1) : 0;
        const std::size_t last = std::min(a.size() - 1, j);
        TUint128 sum = 0;
        for (std::size_t i = first; i <= last; ++i) {
            sum += std::uint64_t{a[i]} * b[j - i];
        }
        high[j - from] = sum;
    }
    return high;
}

// Takes the coefficients that wrapped round a cyclic convolution off its first points.
template <std::uint32_t P>
void Unwrap(std::vector<std::uint32_t>& residues, const std::vector<TUint128>& wrapped) {
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        const auto excess = static_cast<std::uint32_t>(wrapped[i] % P);
        residues[i] = residues[i] >= excess ? residues[i] - excess : residues[i] + P - excess;
    }
}

TLimbs MultiplyByTransform(TLimbSpan a, TLimbSpan b) {
    const std::size_t coefficients = a.size() + b.size() - 1;
    std::size_t n = 1;
    while (n < coefficients) {
        n <<= 1;
    }
    // A product a little longer than a power of two (as every square on the way to a large
    // power can be) takes half the points: the few coefficients past them, which wrap round
    // onto the first ones, are computed directly, for less than the transforms they spare.
    const std::size_t over = coefficients - n / 2;
    if (over * over <= n * static_cast<std::size_t>(std::bit_width(n))) {
        n /= 2;
    }
    const std::vector<TUint128> wrapped = CoefficientsFrom(a, b, n);
    std::vector<std::uint32_t> r1 = TField<kPrime1>::Convolve(a, b, n);
    std::vector<std::uint32_t> r2 = TField<kPrime2>::Convolve(a, b, n);
    std::vector<std::uint32_t> r3 = TField<kPrime3>::Convolve(a, b, n);
    Unwrap<kPrime1>(r1, wrapped);
    Unwrap<kPrime2>(r2, wrapped);
    Unwrap<kPrime3>(r3, wrapped);
    // Garner's mixed-radix recombination: x = r1 + p1 * (t + p2 * u).
    constexpr std::uint32_t kInverse1Mod2 = TField<kPrime2>::Pow(kPrime1 % kPrime2, kPrime2 - 2);
    constexpr std::uint64_t kPrime12 = std::uint64_t{kPrime1} * kPrime2;
    constexpr std::uint32_t kInverse12Mod3 =
        TField<kPrime3>::Pow(static_cast<std::uint32_t>(kPrime12 % kPrime3), kPrime3 - 2);
    TLimbs product(a.size() + b.size(), 0);
    TUint128 carry = 0;
    for (std::size_t i = 0; i < product.size(); ++i) {
        if (i >= n) {
            carry += i - n < wrapped.size() ? wrapped[i - n] : 0;
        } else {
            const std::uint32_t t =
                TField<kPrime2>::Mul((r2[i] + kPrime2 - r1[i] % kPrime2) % kPrime2, kInverse1Mod2);
            const std::uint64_t x12 = r1[i] + std::uint64_t{kPrime1} * t;
            const std::uint32_t u = TField<kPrime3>::Mul(
                static_cast<std::uint32_t>((r3[i] + kPrime3 - x12 % kPrime3) % kPrime3),
                kInverse12Mod3);
            carry += x12 + TUint128{kPrime12} * u;
        }
        // Two 64-bit divisions instead of one of 128 bits: carry is below 2^90.
        const auto high = static_cast<std::uint64_t>(carry >> 32);
        const std::uint64_t highQuotient = high / kRadix;
        const std::uint64_t rest = ((high % kRadix) << 32) | static_cast<std::uint32_t>(carry);
        product[i] = static_cast<std::uint32_t>(rest % kRadix);
        carry = (TUint128{highQuotient} << 32) + rest / kRadix;
    }
    return product;
}

TLimbs MultiplyLimbs(TLimbSpan a, TLimbSpan b) {
    if (a.empty() || b.empty()) {
        return {};
    }
    TLimbs product;
    if (std::min(a.size(), b.size()) < kTransformFrom) {
        product = MultiplySchoolbook(a, b);
    } else if (a.size() + b.size() <= kLongestTransform) {
        product = MultiplyByTransform(a, b);
    } else {
        // Longer than one transform takes: the longer factor in two halves. No base the
        // store reads makes a count this long (tens of millions of digits).
        const TLimbSpan longer = a.size() >= b.size() ? a : b;
        const TLimbSpan other = a.size() >= b.size() ? b : a;
        const std::size_t half = longer.size() / 2;
        product = MultiplyLimbs(longer.first(half), other);
        const TLimbs high = MultiplyLimbs(longer.subspan(half), other);
        product.resize(std::max(product.size(), half + high.size()) + 1, 0);
        AddAt(product, high, half);
    }
    Trim(product);
    return product;
}

// The low limbs of a number below 10^27, as one 128-bit integer.
TUint128 Low128(TLimbSpan limbs) {
    TUint128 value = 0;
    for (std::size_t i = limbs.size(); i-- > 0;) {
        value = value * kRadix + limbs[i];
    }
    return value;
}

} // namespace

TBigCount::TBigCount(std::uint64_t value) {
    for (; value != 0; value /= kRadix) {
        FLimbs.push_back(static_cast<std::uint32_t>(value % kRadix));
    }
}

TBigCount TBigCount::Product(std::span<const std::uint64_t> factors) {
    TProduct product;
    for (const std::uint64_t factor : factors) {
        product.Multiply(factor);
    }
    return std::move(product).Result();
}

TBigCount::TProduct::TProduct() : FRepeats(kRepeatedBelow, 0) {
}

void TBigCount::TProduct::Multiply(std::uint64_t factor) {
    if (factor == 0) {
        FZero = true;
        return;
    }
    // Slots of a base mostly share a few small sizes: each such factor is taken once, to
    // its power, by squaring; the others are packed into words.
    if (factor < kRepeatedBelow) {
        ++FRepeats[factor];
        return;
    }
    if (FWord > std::numeric_limits<std::uint64_t>::max() / factor) {
        FLevel.emplace_back(FWord);
        FWord = 1;
    }
    FWord *= factor;
}

TBigCount TBigCount::TProduct::Result() && {
    if (FZero) {
        return TBigCount();
    }
    std::vector<TBigCount> level = std::move(FLevel);
    level.emplace_back(FWord);
    for (std::uint64_t factor = 2; factor < kRepeatedBelow; ++factor) {
        if (FRepeats[factor] != 0) {
            level.push_back(Power(factor, FRepeats[factor]));
        }
    }
    // Pairwise, level by level, so that every multiplication meets two numbers of about
    // the same size; the powers, few and large, come last and meet each other.
    while (level.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
            level[kept++] = level[i] * level[i + 1];
        }
        if (level.size() % 2 != 0) {
            level[kept++] = std::move(level.back());
        }
        level.resize(kept);
    }
    return std::move(level.front());
}

TBigCount TBigCount::Power(std::uint64_t base, std::uint64_t exponent) {
    if (base < 2) {
        return TBigCount(exponent == 0 ? 1 : base);
    }
    // base^packed fills a word; what is left over is below that.
    std::uint64_t word = 1;
    std::uint64_t packed = 0;
    while (word <= std::numeric_limits<std::uint64_t>::max() / base) {
        word *= base;
        ++packed;
    }
    std::uint64_t rest = 1;
    for (std::uint64_t i = 0; i < exponent % packed; ++i) {
        rest *= base;
    }
    // Left to right: a square for every bit of the exponent, a short product for each 1.
    const TBigCount step(word);
    const std::uint64_t words = exponent / packed;
    TBigCount power(1);
    for (int bit = std::bit_width(words) - 1; bit >= 0; --bit) {
        power = power * power;
        if (((words >> bit) & 1) != 0) {
            power = power * step;
        }
    }
    return power * TBigCount(rest);
}

void TBigCount::Multiply(std::uint32_t factor) {
    if (factor == 0) {
        FLimbs.clear();
        return;
    }
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : FLimbs) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product % kRadix);
        carry = product / kRadix;
    }
    for (; carry != 0; carry /= kRadix) {
        FLimbs.push_back(static_cast<std::uint32_t>(carry % kRadix));
    }
}

void TBigCount::Add(const TBigCount& other) {
    FLimbs.resize(std::max(FLimbs.size(), other.FLimbs.size()) + 1, 0);
    AddAt(FLimbs, other.FLimbs, 0);
    Trim(FLimbs);
}

TBigCount operator*(const TBigCount& a, const TBigCount& b) {
    TBigCount product;
    product.FLimbs = MultiplyLimbs(a.FLimbs, b.FLimbs);
    return product;
}

std::optional<std::uint64_t> TBigCount::ToUint64() const {
    if (FLimbs.size() > 3) {
        return std::nullopt;
    }
    const TUint128 value = Low128(FLimbs);
    if (value > std::numeric_limits<std::uint64_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

std::string TBigCount::ToDecimal() const {
    if (FLimbs.empty()) {
        return "0";
    }
    std::string text = std::to_string(FLimbs.back());
    std::size_t at = text.size();
    text.resize(at + (FLimbs.size() - 1) * kRadixDigits);
    for (std::size_t i = FLimbs.size() - 1; i-- > 0; at += kRadixDigits) {
        std::uint32_t limb = FLimbs[i];
        for (int digit = kRadixDigits; digit-- > 0; limb /= 10) {
            text[at + static_cast<std::size_t>(digit)] = static_cast<char>('0' + limb % 10);
        }
    }
    return text;
}

double TBigCount::Log2() const {
    if (FLimbs.empty()) {
        return -std::numeric_limits<double>::infinity();
    }
    // The top two limbs carry all the precision a double has.
    const std::size_t top = FLimbs.size() - 1;
    double head = FLimbs[top];
    if (top > 0) {
        head = head * kRadix + FLimbs[top - 1];
    }
    const auto below = static_cast<double>(top > 0 ? top - 1 : 0);
    return std::log2(head) + below * kRadixDigits * std::log2(10.0);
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

namespace {

// The phrase count of slots given one at a time, in slot order.
class TPhraseTally {
public:
    void Add(std::int32_t slot, std::uint64_t texts) {
        FProduct.Multiply(texts);
        if (FCount.SmallestSlot == 0 || texts < FCount.SmallestTexts) {
            FCount.SmallestSlot = slot;
            FCount.SmallestTexts = texts;
        }
    }
    TPhraseCount Result() && {
        FCount.Phrases = std::move(FProduct).Result();
        return std::move(FCount);
    }

private:
    TPhraseCount FCount;
    TBigCount::TProduct FProduct;
};

} // namespace

TPhraseCount CountPhrases(const TKindPlan& plan) {
    TPhraseTally tally;
    for (std::size_t i = 0; i < plan.Slots().size(); ++i) {
        tally.Add(plan.Slots()[i].Number, plan.DistinctTextCount(i));
    }
    return std::move(tally).Result();
}

TKindPhraseCount CountKindPhrases(TCoolIni& base, const TSectionNumbers& numbers,
                                  std::int32_t kind) {
    TPhraseTally tally;
    TKindPhraseCount count;
    count.SlotCount = ReadSlotTextCounts(
        base, numbers, kind,
        [](void* context, std::int32_t slot, std::uint64_t texts) {
            static_cast<TPhraseTally*>(context)->Add(slot, texts);
        },
        &tally);
    count.Phrases = std::move(tally).Result();
    return count;
}

namespace {

// Below this many phrases the chance of no repeat is multiplied out press by press (76
// presses at most); from here on the series below is the shorter way, and as exact.
constexpr std::uint64_t kSeriesFrom = 4096;

// ln 2 * 2^128, rounded down, in two halves.
constexpr std::uint64_t kLn2High = 0xB17217F7D1CF79ABull;
constexpr std::uint64_t kLn2Low = 0xC9E3B39803F2F6AFull;

// n ln 2 for n < 2^120: its whole part, exactly but for n / 2^128 < 2^-8, and its fraction.
void TimesLn2(TUint128 n, TUint128& whole, long double& fraction) {
    const auto nHigh = static_cast<std::uint64_t>(n >> 64);
    const auto nLow = static_cast<std::uint64_t>(n);
    const TUint128 p0 = TUint128{nLow} * kLn2Low;
    const TUint128 p1 = TUint128{nLow} * kLn2High;
    const TUint128 p2 = TUint128{nHigh} * kLn2Low;
    const TUint128 p3 = TUint128{nHigh} * kLn2High;
    const TUint128 middle =
        (p0 >> 64) + static_cast<std::uint64_t>(p1) + static_cast<std::uint64_t>(p2);
    whole = p3 + (p1 >> 64) + (p2 >> 64) + (middle >> 64);
    fraction = std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(middle)), -64);
}

// n (-ln of the chance that m presses give m different phrases) - n ln 2: above 0 exactly
// when a repeat is more likely than not after m presses. With S_j = the sum of k^j over
// k < m, -ln of that chance is the sum over j of S_j / (j n^j); the terms past j = 5 stay
// below 10^-6 here, against a step of about m from one m to the next. The first term,
// m(m - 1)/2 against n ln 2, is taken in whole numbers, the rest in long double.
long double Excess(TUint128 n, std::uint64_t m) {
    const TUint128 s1 = TUint128{m} * (m - 1) / 2;
    TUint128 whole = 0;
    long double fraction = 0;
    TimesLn2(n, whole, fraction);
    const auto first = static_cast<long double>(static_cast<TInt128>(s1 - whole)) - fraction;
    const auto presses = static_cast<long double>(m);
    const auto phrases = static_cast<long double>(n);
    const long double s1PerPhrase = static_cast<long double>(s1) / phrases;
    const long double second = (presses - 1) * (2 * presses - 1) * (presses / phrases) / 12;
    const long double third = s1PerPhrase * s1PerPhrase / 3;
    const long double square = phrases * phrases;
    const long double fourth = second * (3 * presses * presses - 3 * presses - 1) / (10 * square);
    const long double fifth = third * (2 * presses * presses - 2 * presses - 1) / (5 * square);
    return first + second + third + fourth + fifth;
}

// The presses for n phrases, kSeriesFrom <= n < 10^36.
std::uint64_t RepeatBySeries(TUint128 n) {
    const long double twiceLn2 = 2 * std::log(2.0L);
    auto m = static_cast<std::uint64_t>(
        std::floor(0.5L + std::sqrt(0.25L + twiceLn2 * static_cast<long double>(n))));
    while (m > 2 && Excess(n, m - 1) > 0) {
        --m;
    }
    while (Excess(n, m) <= 0) {
        ++m;
    }
    return m;
}

// The presses for n phrases, 0 < n < kSeriesFrom: the chance of m different phrases, press
// by press.
std::uint64_t RepeatByProduct(std::uint64_t n) {
    const auto phrases = static_cast<double>(n);
    double allDifferent = 1;
    std::uint64_t presses = 1;
    while (allDifferent >= 0.5) {
        allDifferent *= 1 - static_cast<double>(presses) / phrases;
        ++presses;
    }
    return presses;
}

} // namespace

std::string RepeatLikelyAfter(const TBigCount& phrases) {
    constexpr std::uint64_t kExactBelow = 1000000000000000000ull;
    const std::optional<std::uint64_t> small = phrases.ToUint64();
    if (small == 0u) {
        return "0";
    }
    if (small && *small < kSeriesFrom) {
        return std::to_string(RepeatByProduct(*small));
    }
    // Fewer than 10^36 (about 2^119.6) phrases need fewer than 1.2 * 10^18 presses; the
    // digits of a larger count are not written out only to be told apart by their number.
    const std::string digits = phrases.Log2() < 121 ? phrases.ToDecimal() : std::string();
    if (!digits.empty() && digits.size() <= 36) {
        TUint128 n = 0;
        for (const char digit : digits) {
            n = n * 10 + static_cast<unsigned>(digit - '0');
        }
        if (const std::uint64_t presses = RepeatBySeries(n); presses < kExactBelow) {
            return std::to_string(presses);
        }
    }
    // m(m - 1) > 2 n ln 2 to first order, which carries four digits at this size.
    const double log2Threshold = std::log2(2 * std::log(2.0)) + phrases.Log2();
    const double log10Presses = 0.5 * log2Threshold * std::log10(2.0);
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
