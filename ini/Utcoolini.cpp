#include "Utcoolini.h"

#include "Uconvert.h"
#include "Ufileutils.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void ShowNothing(const TLoadFailure&) {
}

TShowErrorProc ShowErrorProc = &ShowNothing;

// ---------------------------------------------------------------------------
// Lookup indexes.

// SipHash-1-3 of the folded bytes of a name, keyed once per process from the
// system's random source: a base cannot be written to make names collide.
class TNameHasher {
public:
    TNameHasher() {
        std::uint64_t key[2] = {0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
        try {
            std::random_device device;
            for (std::uint64_t& part : key) {
                part = (static_cast<std::uint64_t>(device()) << 32) ^ device();
            }
        } catch (const std::exception&) {
            // Without a random source the hash is still a good one, only predictable.
        }
        FKey0 = key[0];
        FKey1 = key[1];
    }

    std::uint64_t operator()(std::string_view name, bool fold) const {
        std::uint64_t v0 = FKey0 ^ 0x736F6D6570736575u;
        std::uint64_t v1 = FKey1 ^ 0x646F72616E646F6Du;
        std::uint64_t v2 = FKey0 ^ 0x6C7967656E657261u;
        std::uint64_t v3 = FKey1 ^ 0x7465646279746573u;
        const auto round = [&] {
            v0 += v1;
            v1 = std::rotl(v1, 13);
            v1 ^= v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = std::rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = std::rotl(v1, 17);
            v1 ^= v2;
            v2 = std::rotl(v2, 32);
        };
        std::uint64_t word = 0;
        std::size_t filled = 0;
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            word |= static_cast<std::uint64_t>(fold ? kAnsiFoldTable[byte] : byte) << (8 * filled);
            if (++filled == 8) {
                v3 ^= word;
                round();
                v0 ^= word;
                word = 0;
                filled = 0;
            }
        }
        word |= static_cast<std::uint64_t>(name.size()) << 56;
        v3 ^= word;
        round();
        v0 ^= word;
        v2 ^= 0xFF;
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }

private:
    std::uint64_t FKey0 = 0;
    std::uint64_t FKey1 = 0;
};

const TNameHasher& NameHasher() {
    static const TNameHasher hasher;
    return hasher;
}

bool SameName(std::string_view a, std::string_view b, bool fold) {
    return fold ? AnsiSameText(a, b) : a == b;
}

// Positions 0..count-1 by name (folded or exact): for a name, the ascending
// positions that bear it. One open-addressing table, at most half full, of
// slots that hold 32 bits of the name's hash and an entry: a position + 1
// for a name borne once, or a group of positions (kGroup | group) for a name
// borne more often. A lookup touches the table and the section it finds,
// which the read touches anyway: in a base of 100 000 sections each further
// array visited at random costs a cache and TLB miss.
class TNameIndex {
public:
    template <typename TNameAt>
    TNameIndex(std::uint32_t count, bool fold, TNameAt nameAt) : FFold(fold) {
        std::size_t slots = 16;
        while (slots < std::size_t{count} * 2) {
            slots *= 2;
        }
        FSlots.assign(slots, TSlot{});
        const std::size_t mask = slots - 1;
        const auto hashes = std::make_unique_for_overwrite<std::uint64_t[]>(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            hashes[i] = NameHasher()(nameAt(i), fold);
        }
        // First pass: every position's first bearer of its name, and how many
        // bear each name. The slots are visited at random, so each is fetched
        // well before it is needed.
        constexpr std::uint32_t kAhead = 16;
        const auto first = std::make_unique_for_overwrite<std::uint32_t[]>(count);
        std::vector<std::uint32_t> bearers(count, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i + kAhead < count) {
                __builtin_prefetch(&FSlots[hashes[i + kAhead] & mask]);
            }
            const std::size_t slot = Probe(hashes[i], nameAt(i), nameAt);
            if (FSlots[slot].Entry == 0) {
                FSlots[slot] = TSlot{static_cast<std::uint32_t>(hashes[i] >> 32), i + 1};
            }
            first[i] = FSlots[slot].Entry - 1;
            ++bearers[first[i]];
        }
        // Second pass: a name borne once marks its position unique; a name
        // borne more often gets a range of FPositions, and its entry (and its
        // first bearer's count, no longer needed) names the group.
        FGroupStart.push_back(0);
        FUnique.assign((std::size_t{count} + 63) / 64, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (first[i] != i) {
                continue;
            }
            if (bearers[i] == 1) {
                FUnique[i / 64] |= std::uint64_t{1} << (i % 64);
                continue;
            }
            const auto group = static_cast<std::uint32_t>(FGroupStart.size() - 1);
            FSlots[Probe(hashes[i], nameAt(i), nameAt)].Entry = kGroup | group;
            FGroupStart.push_back(FGroupStart.back() + bearers[i]);
            bearers[i] = kGroup | group;
        }
        FPositions.resize(FGroupStart.back());
        std::vector<std::uint32_t> next(FGroupStart.begin(), FGroupStart.end() - 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (const std::uint32_t mark = bearers[first[i]]; (mark & kGroup) != 0) {
                FPositions[next[mark & ~kGroup]++] = i;
            }
        }
    }

    // The first position at or after from that bears name, else the first
    // position bearing it at all (the search wraps round); -1 when none does.
    template <typename TNameAt>
    std::int32_t Find(std::string_view name, std::uint32_t from, TNameAt nameAt) const {
        const std::size_t mask = FSlots.size() - 1;
        const std::uint64_t hash = NameHasher()(name, FFold);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t slot = hash & mask; FSlots[slot].Entry != 0; slot = (slot + 1) & mask) {
            const TSlot held = FSlots[slot];
            if (held.Tag != tag) {
                continue;
            }
            if ((held.Entry & kGroup) == 0) {
                if (SameName(nameAt(held.Entry - 1), name, FFold)) {
                    return static_cast<std::int32_t>(held.Entry - 1);
                }
                continue;
            }
            const auto begin = FPositions.begin() + FGroupStart[held.Entry & ~kGroup];
            const auto end = FPositions.begin() + FGroupStart[(held.Entry & ~kGroup) + 1];
            if (SameName(nameAt(*begin), name, FFold)) {
                const auto at = std::lower_bound(begin, end, from);
                return static_cast<std::int32_t>(at != end ? *at : *begin);
            }
        }
        return -1;
    }

    // True when no other position bears the name of this one.
    bool Unique(std::uint32_t position) const {
        return ((FUnique[position / 64] >> (position % 64)) & 1) != 0;
    }

private:
    static constexpr std::uint32_t kGroup = 0x80000000u;

    struct TSlot {
        std::uint32_t Tag = 0;
        std::uint32_t Entry = 0; // 0 when free
    };

    // While the index is built: the slot whose position entry holds name (of
    // that hash), or the free slot where it goes. Group entries are passed
    // over: the second pass makes them for names already done.
    template <typename TNameAt>
    std::size_t Probe(std::uint64_t hash, std::string_view name, TNameAt nameAt) const {
        const std::size_t mask = FSlots.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        std::size_t slot = hash & mask;
        for (; FSlots[slot].Entry != 0; slot = (slot + 1) & mask) {
            const TSlot held = FSlots[slot];
            if ((held.Entry & kGroup) == 0 && held.Tag == tag &&
                SameName(nameAt(held.Entry - 1), name, FFold)) {
                break;
            }
        }
        return slot;
    }

    bool FFold;
    std::vector<std::uint64_t> FUnique;
    std::vector<TSlot> FSlots;
    std::vector<std::uint32_t> FGroupStart; // per group: where its positions begin
    std::vector<std::uint32_t> FPositions;
};

// A section of this many key lines or more gets an index of its own once
// key scanning has grown costly; below it a scan is as cheap as a hash.
constexpr std::uint32_t kKeyIndexMinimum = 16;

// Scanning a store may do before it indexes: two passes over what it holds.
std::int64_t ScanBudget(std::size_t items) {
    return 2 * static_cast<std::int64_t>(items) + 64;
}

// ---------------------------------------------------------------------------
// Loading.

// The arena of a file of size bytes: its text and padding, then room for the
// offsets of as many key lines as the text can hold (each takes at least an
// "=" and a LF).
std::size_t KeysOffset(std::size_t size) {
    return (size + kTextPadding + 63) / 64 * 64;
}

std::size_t ArenaBytes(std::size_t size) {
    return KeysOffset(size) + (size / 2 + 1) * sizeof(std::uint32_t);
}

// Bytes read and scanned at a time: small enough that the scanner finds them
// in the cache the read has just filled.
constexpr std::size_t kReadChunk = 128 * 1024;

constexpr std::size_t kBlock = SyntaxDetail::kBlockBytes;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::uint64_t LowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

using SyntaxDetail::BlockBytesEqual;

// What the scan of a block needs: its LFs, and whether it holds a lone CR (a
// CR not right before a LF) or a 0x1A, which are rare and looked at again
// byte by byte. Reads the byte after the block too.
struct TBlockMasks {
    std::uint64_t Lf = 0;
    bool Rare = false;
};

TBlockMasks ScanBlockPortable(const char* block) {
    TBlockMasks masks;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8(0x1A);
    __m128i rare = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const char* at = block + 16 * part;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        masks.Lf |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
                    << (16 * part);
        rare = _mm_or_si128(rare,
                            _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, cr)));
        rare = _mm_or_si128(rare, _mm_cmpeq_epi8(bytes, sub));
    }
    masks.Rare = _mm_movemask_epi8(rare) != 0;
#else
    for (int i = 0; i < 64; ++i) {
        masks.Lf |= block[i] == '\n' ? std::uint64_t{1} << i : 0;
        masks.Rare |= block[i] == 0x1A || (block[i] == '\r' && block[i + 1] != '\n');
    }
#endif
    return masks;
}

#if defined(__x86_64__)
#define KVIRLAN_HAVE_AVX2_SCAN 1
[[gnu::target("avx2")]] inline TBlockMasks ScanBlockAvx2(const char* block) {
    TBlockMasks masks;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i sub = _mm256_set1_epi8(0x1A);
    __m256i rare = _mm256_setzero_si256();
    for (int part = 0; part < 2; ++part) {
        const char* at = block + 32 * part;
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        masks.Lf |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf))))
                    << (32 * part);
        rare = _mm256_or_si256(
            rare, _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(bytes, cr)));
        rare = _mm256_or_si256(rare, _mm256_cmpeq_epi8(bytes, sub));
    }
    masks.Rare = _mm256_movemask_epi8(rare) != 0;
    return masks;
}

bool WideScanAllowed = true;

bool UseAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && WideScanAllowed;
}
#endif

} // namespace

// The single pass of the loader, over a text that may still be arriving: it
// takes 64-byte blocks whose bytes (and the byte after) have been read, finds
// their LFs by the block masks, classifies each line with ClassifyPaddedLine,
// and records a header as a section and a key line as the offset of its first
// byte. A line holding a lone CR is compacted in place first; every other line
// is taken as it lies, its last CR cut off by the trimming.
class TCoolIni::TScanner {
public:
    TScanner(char* data, std::uint32_t* keys) : FData(data), FKeys(keys), FKeyOut(keys) {}

    // Scans every block that lies, with the byte after it, below ready.
    void Scan(std::size_t ready) {
#if defined(KVIRLAN_HAVE_AVX2_SCAN)
        if (UseAvx2()) {
            ScanAvx2(ready);
            return;
        }
#endif
        for (; FBase + kBlock < ready && FEnd == kNone; FBase += kBlock) {
            const TBlockMasks masks = ScanBlockPortable(FData + FBase);
            TakeBlock(masks.Lf, masks.Rare, kNone);
        }
    }

    // Scans the rest of a text of size bytes, followed by a LF and padding.
    // Returns where the text ends: size, or its first 0x1A.
    std::size_t Finish(std::size_t size) {
        for (; FBase < size && FEnd == kNone; FBase += kBlock) {
            const TBlockMasks masks = ScanBlockPortable(FData + FBase);
            TakeBlock(masks.Lf, masks.Rare, size);
        }
        const std::size_t end = FEnd != kNone ? FEnd : size;
        if (FLineStart < end) {
            FBlockLone = 0; // no lone CR is left past the last line
            TakeLine(FLineStart, end);
        }
        return end;
    }

    // True once a 0x1A has ended the text: nothing after it need be read.
    bool Ended() const {
        return FEnd != kNone;
    }
    std::vector<TSection>& Sections() {
        return FSections;
    }
    std::uint32_t KeyCount() const {
        return static_cast<std::uint32_t>(FKeyOut - FKeys);
    }

private:
#if defined(KVIRLAN_HAVE_AVX2_SCAN)
    [[gnu::target("avx2")]] void ScanAvx2(std::size_t ready) {
        for (; FBase + kBlock < ready && FEnd == kNone; FBase += kBlock) {
            const TBlockMasks masks = ScanBlockAvx2(FData + FBase);
            TakeBlock(masks.Lf, masks.Rare, kNone);
        }
    }
#endif

    // The block at FBase; limit is where the text ends when it ends in this
    // block, kNone otherwise.
    [[gnu::always_inline]] void TakeBlock(std::uint64_t lf, bool rare, std::size_t limit) {
        const std::uint64_t valid = limit == kNone ? ~std::uint64_t{0} : LowBits(limit - FBase);
        FBlockLone = 0;
        if (rare) [[unlikely]] {
            lf = TakeRareBlock(valid);
        }
        for (lf &= valid; lf != 0; lf &= lf - 1) {
            const std::size_t end = FBase + static_cast<std::size_t>(std::countr_zero(lf));
            TakeLine(FLineStart, end);
            FLineStart = end + 1;
        }
    }

    // A block with a 0x1A or a lone CR, byte by byte: the text ends at its
    // first 0x1A; the lone CRs are noted for the lines that hold them.
    // Returns the block's LFs that are still text.
    [[gnu::noinline]] std::uint64_t TakeRareBlock(std::uint64_t valid) {
        char* block = FData + FBase;
        if (const std::uint64_t sub = BlockBytesEqual(block, 0x1A) & valid; sub != 0) {
            FEnd = FBase + static_cast<std::size_t>(std::countr_zero(sub));
            // A LF stands for the end, so that a CR before it is no lone CR.
            FData[FEnd] = '\n';
            valid = LowBits(FEnd - FBase);
        }
        const std::uint64_t lf = BlockBytesEqual(block, '\n');
        const std::uint64_t beforeLf =
            (lf >> 1) | (static_cast<std::uint64_t>(block[kBlock] == '\n') << 63);
        FBlockLone = BlockBytesEqual(block, '\r') & ~beforeLf & valid;
        if (FBlockLone != 0 && FPendingLone == kNone) {
            FPendingLone = FBase + static_cast<std::size_t>(std::countr_zero(FBlockLone));
        }
        return lf & valid;
    }

    [[gnu::always_inline]] void TakeLine(std::size_t begin, std::size_t end) {
        std::size_t length = end - begin;
        if (FPendingLone < end) [[unlikely]] {
            length = CompactCrs(FData + begin, length);
            // The next lone CR past this line, if the current block shows one;
            // later blocks report their own.
            const std::size_t bit = end - FBase;
            const std::uint64_t rest =
                bit >= 63 ? 0 : FBlockLone & (~std::uint64_t{0} << (bit + 1));
            FPendingLone =
                rest != 0 ? FBase + static_cast<std::size_t>(std::countr_zero(rest)) : kNone;
        }
        const TLineClass line = ClassifyPaddedLine(std::string_view(FData + begin, length));
        if (line.Kind == TLineKind::Key) {
            if (FInSection) {
                *FKeyOut++ = static_cast<std::uint32_t>(line.Trimmed.data() - FData);
            }
        } else if (line.Kind == TLineKind::Section) {
            FSections.push_back(TSection{static_cast<std::uint32_t>(line.Name.data() - FData),
                                         static_cast<std::uint32_t>(line.Name.size()), KeyCount()});
            FInSection = true;
        }
    }

    char* FData;
    std::uint32_t* FKeys;
    // A pointer, not a count: a store through a uint32_t pointer could alias
    // a uint32_t counter, which would then live in memory, not a register.
    std::uint32_t* FKeyOut;
    std::vector<TSection> FSections;
    bool FInSection = false;
    std::size_t FBase = 0;
    std::size_t FLineStart = 0;
    // Where a 0x1A ended the text, kNone while none has.
    std::size_t FEnd = kNone;
    // The first lone CR not yet compacted, kNone when none is known.
    std::size_t FPendingLone = kNone;
    // The lone CRs of the block being scanned.
    std::uint64_t FBlockLone = 0;
};

// The indexes of a store, made when scanning has grown costly.
struct TCoolIni::TLookups {
    std::unique_ptr<TNameIndex> Sections;
    std::unordered_map<std::int32_t, TNameIndex> Keys;
};

void AllowWideTextScan([[maybe_unused]] bool allow) {
#if defined(KVIRLAN_HAVE_AVX2_SCAN)
    WideScanAllowed = allow;
#endif
}

TShowErrorProc SetShowErrorProc(TShowErrorProc proc) {
    const TShowErrorProc previous = ShowErrorProc;
    ShowErrorProc = proc != nullptr ? proc : &ShowNothing;
    return previous;
}

TLoadReason LoadReason(const TLoadFailure& failure) {
    switch (failure.Status) {
    case TLoadStatus::Loaded:
        return TLoadReason::None;
    case TLoadStatus::Missing:
        switch (failure.Error) {
        case EISDIR:
            return TLoadReason::IsFolder;
        case EACCES:
            return TLoadReason::NoFolderAccess;
        case ELOOP:
            return TLoadReason::TooManyLinks;
        case ENAMETOOLONG:
            return TLoadReason::NameTooLong;
        default:
            return TLoadReason::NoSuchFile;
        }
    case TLoadStatus::NotRegular:
        return TLoadReason::NotRegular;
    case TLoadStatus::TooLarge:
        return TLoadReason::TooLarge;
    case TLoadStatus::OpenFailed:
    case TLoadStatus::ReadFailed:
        break;
    }
    switch (failure.Error) {
    case EACCES:
    case EPERM:
        return TLoadReason::NoPermission;
    case EIO:
        return TLoadReason::InputOutput;
    case EMFILE:
    case ENFILE:
        return TLoadReason::TooManyFiles;
    case ENOMEM:
        return TLoadReason::NoMemory;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return TLoadReason::Busy;
    default:
        return failure.Status == TLoadStatus::OpenFailed ? TLoadReason::OpenFailed
                                                         : TLoadReason::ReadFailed;
    }
}

std::string_view ValueAsRead(std::string_view keyLine) {
    return Unquoted(Trim(KeyLineValue(keyLine)));
}

TCoolIni::TCoolIni(const std::string& fileName, TStoreOptions options) {
    LoadFromFile(fileName, options);
}

TCoolIni::TCoolIni(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase)
    : TCoolIni(fileName, TStoreOptions{readOnly, showErrors, ignoreCase}) {
}

TCoolIni::~TCoolIni() {
    Clear();
}

void TCoolIni::LoadFromFile(const std::string& fileName, bool readOnly, bool showErrors,
                            bool ignoreCase) {
    LoadFromFile(fileName, TStoreOptions{readOnly, showErrors, ignoreCase});
}

void TCoolIni::LoadFromFile(const std::string& fileName, TStoreOptions options) {
    // A second load replaces the content instead of stacking on it.
    Clear();
    FFileName = fileName;
    FReadOnly = options.ReadOnly;
    FShowErrors = options.ShowErrors;
    FIgnoreCase = options.IgnoreCase;
    FLoadError = 0;
    FLoadStatus = ReadFile();
    if (FLoadStatus != TLoadStatus::Loaded && FLoadStatus != TLoadStatus::Missing && FShowErrors) {
        ShowErrorProc(LoadFailure());
    }
}

TLoadStatus TCoolIni::ReadFile() {
    struct stat info {};
    if (::stat(FFileName.c_str(), &info) != 0) {
        FLoadError = errno;
        return TLoadStatus::Missing;
    }
    if (S_ISDIR(info.st_mode)) {
        FLoadError = EISDIR;
        return TLoadStatus::Missing;
    }
    if (!S_ISREG(info.st_mode)) {
        return TLoadStatus::NotRegular;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxTextSize) {
        return TLoadStatus::TooLarge;
    }
    TFileSource source(FFileName, FReadOnly);
    if (!source.IsOpen()) {
        FLoadError = source.OpenError();
        return FLoadError == ENOENT ? TLoadStatus::Missing : TLoadStatus::OpenFailed;
    }
    // The name may have changed hands since it was looked at.
    const std::int64_t regularSize = source.RegularSize();
    if (regularSize < 0) {
        return TLoadStatus::NotRegular;
    }
    if (static_cast<std::uint64_t>(regularSize) > kMaxTextSize) {
        return TLoadStatus::TooLarge;
    }
    const auto expected = static_cast<std::size_t>(regularSize);
    // Read in chunks, each scanned while the read has left it in the cache.
    // The key lines go right after the text's room, which fits the expected
    // size; one byte more than that shows the file has grown.
    TTextArena text = TTextArena::Acquire(ArenaBytes(expected));
    std::size_t keysOffset = KeysOffset(expected);
    TScanner scanner(text.Data(), reinterpret_cast<std::uint32_t*>(text.Data() + keysOffset));
    std::size_t size = 0;
    while (size <= expected && !scanner.Ended()) {
        const std::ptrdiff_t count =
            source.Read(text.Data() + size, std::min(kReadChunk, expected + 1 - size));
        if (count < 0) {
            FLoadError = errno;
            return TLoadStatus::ReadFailed;
        }
        if (count == 0) {
            break;
        }
        size += static_cast<std::size_t>(count);
        scanner.Scan(size);
    }
    if (size > expected && !scanner.Ended()) {
        // The file grew while read: read the rest with room to grow, and scan
        // the whole text again where its key lines now fit.
        const TReadResult read = ReadText(source, text, size);
        if (read.End == TReadEnd::Failed) {
            FLoadError = read.Error;
            return TLoadStatus::ReadFailed;
        }
        if (read.End == TReadEnd::TooLarge) {
            return TLoadStatus::TooLarge;
        }
        size = read.Size;
        text.Grow(ArenaBytes(size), size + 1);
        keysOffset = KeysOffset(size);
        scanner = TScanner(text.Data(), reinterpret_cast<std::uint32_t*>(text.Data() + keysOffset));
    }
    text.Data()[size] = '\n';
    FTextSize = scanner.Finish(size);
    FSections = std::move(scanner.Sections());
    FKeys = reinterpret_cast<const std::uint32_t*>(text.Data() + keysOffset);
    FKeyCount = scanner.KeyCount();
    // Nothing may be read but the text with its padding and the key lines.
    text.Forbid(size + kTextPadding, keysOffset);
    text.Forbid(keysOffset + FKeyCount * sizeof(std::uint32_t), text.Capacity());
    FText = std::move(text);
    FSectionScanBudget = ScanBudget(FSections.size());
    FKeyScanBudget = ScanBudget(FKeyCount);
    return TLoadStatus::Loaded;
}

void TCoolIni::Clear() {
    FSections.clear();
    FSections.shrink_to_fit();
    FKeys = nullptr;
    FKeyCount = 0;
    FText = TTextArena();
    FTextSize = 0;
    FSectionIndex = 0;
    FLookups.reset();
    FLineFeeds.clear();
    FLineFeeds.shrink_to_fit();
    FLineFeedsMade = false;
}

std::int32_t TCoolIni::FindSection(std::string_view name) {
    const auto count = static_cast<std::int32_t>(FSections.size());
    if (count == 0) {
        return -1;
    }
    const auto nameAt = [this](std::uint32_t i) { return NameOf(FSections[i]); };
    if (FLookups == nullptr || FLookups->Sections == nullptr) {
        // The rule as written: from the cursor to the end, then from the start.
        const auto steps = static_cast<std::int32_t>(
            std::min<std::int64_t>(count, std::max<std::int64_t>(FSectionScanBudget, 1)));
        std::int32_t i = FSectionIndex;
        for (std::int32_t step = 0; step < steps; ++step) {
            const TSection& section = FSections[static_cast<std::size_t>(i)];
            if (section.NameLength == name.size() && AnsiSameText(NameOf(section), name)) {
                FSectionScanBudget -= step + 1;
                return i;
            }
            i = i + 1 == count ? 0 : i + 1;
        }
        FSectionScanBudget -= steps;
        if (steps == count) {
            return -1;
        }
        if (FLookups == nullptr) {
            FLookups = std::make_unique<TLookups>();
        }
        FLookups->Sections =
            std::make_unique<TNameIndex>(static_cast<std::uint32_t>(count), true, nameAt);
    }
    const TNameIndex& index = *FLookups->Sections;
    // Reads tend to go from a section to one near it, forwards or (in a base
    // listed backwards) backwards. A name that no other section bears is
    // found wherever the search starts, so a match next to the cursor is the
    // answer, and it saves a visit to the table.
    for (const std::int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
        const std::int32_t near = FSectionIndex + step;
        if (near >= 0 && near < count) {
            const TSection& section = FSections[static_cast<std::size_t>(near)];
            if (section.NameLength == name.size() && AnsiSameText(NameOf(section), name) &&
                index.Unique(static_cast<std::uint32_t>(near))) {
                return near;
            }
        }
    }
    return index.Find(name, static_cast<std::uint32_t>(FSectionIndex), nameAt);
}

std::int32_t TCoolIni::FindKeyIn(std::int32_t section, std::string_view key) {
    if (key.find('=') != std::string_view::npos) {
        return -1; // a key is the text before the first "=", so it never holds one
    }
    const auto index = static_cast<std::size_t>(section);
    const std::uint32_t first = FSections[index].FirstKey;
    const std::uint32_t end =
        index + 1 < FSections.size() ? FSections[index + 1].FirstKey : FKeyCount;
    const std::uint32_t count = end - first;
    const std::string_view text = Text();
    if (count < kKeyIndexMinimum || FKeyScanBudget > 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (KeyLineHasKey(text, FKeys[first + i], key, FIgnoreCase)) {
                FKeyScanBudget -= i + 1;
                return static_cast<std::int32_t>(i);
            }
        }
        FKeyScanBudget -= count;
        return -1;
    }
    if (FLookups == nullptr) {
        FLookups = std::make_unique<TLookups>();
    }
    // The key of a stored line: the text before its first "=".
    const auto keyAt = [&](std::uint32_t i) {
        const char* line = text.data() + FKeys[first + i];
        const auto* equals =
            static_cast<const char*>(std::memchr(line, '=', text.size() - FKeys[first + i]));
        return std::string_view(line, static_cast<std::size_t>(equals - line));
    };
    auto found = FLookups->Keys.find(section);
    if (found == FLookups->Keys.end()) {
        found = FLookups->Keys.try_emplace(section, count, FIgnoreCase, keyAt).first;
    }
    return found->second.Find(key, 0, keyAt);
}

TCoolIni::TFoundKey TCoolIni::FindKey(const std::string& section, const std::string& key) {
    const std::int32_t found = FindSection(section);
    if (found < 0) {
        return TFoundKey{};
    }
    FSectionIndex = found;
    return TFoundKey{found, SectionKeys(found), FindKeyIn(found, key)};
}

std::string TCoolIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
    const TFoundKey found = FindKey(section, key);
    if (found.Index < 0) {
        return defaultValue;
    }
    return std::string(ValueAsRead(found.Keys.Strings(found.Index)));
}

std::int32_t TCoolIni::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) {
    const std::string text = ReadString(section, key, std::string());
    return text.empty() ? defaultValue : StrToIntOrDefault(text, defaultValue);
}

const TCoolIni::TSection& TCoolIni::SectionAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FSections.size()) {
        throw std::out_of_range("TCoolIni: section index out of range");
    }
    return FSections[static_cast<std::size_t>(index)];
}

std::string_view TCoolIni::SectionName(std::int32_t index) const {
    return NameOf(SectionAt(index));
}

TKeyListView TCoolIni::SectionKeys(std::int32_t index) const {
    const TSection& section = SectionAt(index);
    const auto next = static_cast<std::size_t>(index) + 1;
    const std::uint32_t end = next < FSections.size() ? FSections[next].FirstKey : FKeyCount;
    return TKeyListView(FText.Data(), FTextSize, FKeys + section.FirstKey,
                        static_cast<std::int32_t>(end - section.FirstKey), FIgnoreCase);
}

bool TCoolIni::SectionsIndexed() const {
    return FLookups != nullptr && FLookups->Sections != nullptr;
}

std::int32_t TCoolIni::KeyListsIndexed() const {
    return FLookups != nullptr ? static_cast<std::int32_t>(FLookups->Keys.size()) : 0;
}

std::int32_t TCoolIni::LineNumberAt(std::size_t offset) const {
    if (!FLineFeedsMade) {
        FLineFeedsMade = true;
        const char* data = FText.Data();
        for (std::size_t at = 0; at < FTextSize;) {
            const void* lf = std::memchr(data + at, '\n', FTextSize - at);
            if (lf == nullptr) {
                break;
            }
            at = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
            FLineFeeds.push_back(static_cast<std::uint32_t>(at));
            ++at;
        }
    }
    const auto before = std::lower_bound(FLineFeeds.begin(), FLineFeeds.end(), offset);
    return static_cast<std::int32_t>(before - FLineFeeds.begin()) + 1;
}

std::int32_t TCoolIni::SectionLineNumber(std::int32_t section) const {
    return LineNumberAt(SectionAt(section).NameOffset);
}

std::int32_t TCoolIni::KeyLineNumber(std::int32_t section, std::int32_t key) const {
    return LineNumberAt(SectionKeys(section).Offset(key));
}
