#include "Utcoolini.h"

#include "Uconvert.h"
#include "Ufileutils.h"

#include <algorithm>
#include <atomic>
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

namespace {

void WriteErrorToStderr(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

std::atomic<TShowErrorProc> ShowErrorProc{&WriteErrorToStderr};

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

// Positions 0..count-1 grouped by name (folded or exact): for a name, the
// ascending positions that bear it. Open addressing over the groups, at most
// half full.
class TNameIndex {
public:
    template <typename TNameAt>
    TNameIndex(std::uint32_t count, bool fold, TNameAt nameAt) : FFold(fold) {
        std::size_t slots = 16;
        while (slots < std::size_t{count} * 2) {
            slots *= 2;
        }
        FSlots.assign(slots, 0);
        std::vector<std::uint32_t> group(count);
        std::vector<std::uint32_t> groupCount;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string_view name = nameAt(i);
            std::size_t slot = NameHasher()(name, fold) & (slots - 1);
            for (;;) {
                const std::uint32_t held = FSlots[slot];
                if (held == 0) {
                    FSlots[slot] = static_cast<std::uint32_t>(FFirst.size()) + 1;
                    group[i] = static_cast<std::uint32_t>(FFirst.size());
                    FFirst.push_back(i);
                    groupCount.push_back(1);
                    break;
                }
                if (SameName(nameAt(FFirst[held - 1]), name, fold)) {
                    group[i] = held - 1;
                    ++groupCount[held - 1];
                    break;
                }
                slot = (slot + 1) & (slots - 1);
            }
        }
        // Counting sort by group; positions come out ascending within each group.
        FGroupStart.resize(FFirst.size() + 1, 0);
        for (std::size_t g = 0; g < groupCount.size(); ++g) {
            FGroupStart[g + 1] = FGroupStart[g] + groupCount[g];
        }
        FPositions.resize(count);
        std::vector<std::uint32_t> next(FGroupStart.begin(), FGroupStart.end() - 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            FPositions[next[group[i]]++] = i;
        }
    }

    // The first position at or after from that bears name, else the first
    // position bearing it at all (the search wraps round); -1 when none does.
    template <typename TNameAt>
    std::int32_t Find(std::string_view name, std::uint32_t from, TNameAt nameAt) const {
        const std::size_t mask = FSlots.size() - 1;
        std::size_t slot = NameHasher()(name, FFold) & mask;
        for (;;) {
            const std::uint32_t held = FSlots[slot];
            if (held == 0) {
                return -1;
            }
            if (SameName(nameAt(FFirst[held - 1]), name, FFold)) {
                const auto begin = FPositions.begin() + FGroupStart[held - 1];
                const auto end = FPositions.begin() + FGroupStart[held];
                const auto at = std::lower_bound(begin, end, from);
                return static_cast<std::int32_t>(at != end ? *at : *begin);
            }
            slot = (slot + 1) & mask;
        }
    }

private:
    bool FFold;
    std::vector<std::uint32_t> FSlots;      // group + 1, 0 when free
    std::vector<std::uint32_t> FFirst;      // per group: its first position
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

constexpr std::size_t kNoLoneCr = static_cast<std::size_t>(-1);

// The bytes of a 64-byte block that are LF, CR and 0x1A, one bit each.
struct TBlockMasks {
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t Sub = 0;
};

TBlockMasks ScanBlock(const char* block) {
    TBlockMasks masks;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8(0x1A);
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const int shift = 16 * part;
        masks.Lf |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
                    << shift;
        masks.Cr |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))))
                    << shift;
        masks.Sub |= static_cast<std::uint64_t>(
                         static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, sub))))
                     << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        masks.Lf |= block[i] == '\n' ? bit : 0;
        masks.Cr |= block[i] == '\r' ? bit : 0;
        masks.Sub |= block[i] == 0x1A ? bit : 0;
    }
#endif
    return masks;
}

std::uint64_t LowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

} // namespace

// The indexes of a store, made when scanning has grown costly.
struct TCoolIni::TLookups {
    std::unique_ptr<TNameIndex> Sections;
    std::unordered_map<std::int32_t, TNameIndex> Keys;
};

void SetShowErrorProc(TShowErrorProc proc) {
    ShowErrorProc.store(proc != nullptr ? proc : &WriteErrorToStderr);
}

std::string LoadFailureText(const std::string& fileName, TLoadStatus status, int error) {
    const char* reason = "";
    std::string detail;
    switch (status) {
    case TLoadStatus::Loaded:
        return {};
    case TLoadStatus::Missing:
        reason = error == EISDIR   ? "это папка, а не файл"
                 : error == EACCES ? "нет доступа к папке с файлом"
                 : error == ELOOP ? "слишком много символических ссылок"
                 : error == ENAMETOOLONG ? "слишком длинное имя"
                                         : "файл не найден";
        break;
    case TLoadStatus::NotRegular:
        reason = "это не обычный файл";
        break;
    case TLoadStatus::TooLarge:
        detail = "файл больше " + std::to_string(kMaxTextSize / (1024 * 1024)) + " МиБ";
        break;
    case TLoadStatus::OpenFailed:
    case TLoadStatus::ReadFailed:
        if (error == EACCES || error == EPERM) {
            reason = "нет прав на чтение";
        } else if (error == EIO) {
            reason = "ошибка ввода-вывода";
        } else if (error == EMFILE || error == ENFILE) {
            reason = "открыто слишком много файлов";
        } else if (error == ENOMEM) {
            reason = "не хватает памяти";
        } else if (error == EBUSY || error == ETXTBSY || error == EAGAIN) {
            reason = "файл занят";
        } else {
            detail = std::string(status == TLoadStatus::OpenFailed ? "не удалось открыть"
                                                                   : "не удалось прочитать") +
                     " (ошибка " + std::to_string(error) + ")";
        }
        break;
    }
    return fileName + ": " + (detail.empty() ? std::string(reason) : detail);
}

TCoolIni::TCoolIni(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase) {
    LoadFromFile(fileName, readOnly, showErrors, ignoreCase);
}

TCoolIni::~TCoolIni() {
    Clear();
}

void TCoolIni::LoadFromFile(const std::string& fileName, bool readOnly, bool showErrors,
                            bool ignoreCase) {
    // A second load replaces the content instead of stacking on it.
    Clear();
    FFileName = fileName;
    FReadOnly = readOnly;
    FShowErrors = showErrors;
    FIgnoreCase = ignoreCase;
    FLoadError = 0;
    FLoadStatus = ReadFile();
    if (FLoadStatus != TLoadStatus::Loaded && FLoadStatus != TLoadStatus::Missing && FShowErrors) {
        ShowErrorProc.load()(kCannotOpenFileMessage, kErrorCaption);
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
    if (!source.IsRegular()) {
        return TLoadStatus::NotRegular;
    }
    const std::size_t sizeHint = source.SizeHint();
    if (sizeHint > kMaxTextSize) {
        return TLoadStatus::TooLarge;
    }
    TTextArena text = TTextArena::Acquire(ArenaBytes(sizeHint));
    const TReadResult read = ReadText(source, text);
    if (read.End == TReadEnd::Failed) {
        FLoadError = read.Error;
        return TLoadStatus::ReadFailed;
    }
    if (read.End == TReadEnd::TooLarge) {
        return TLoadStatus::TooLarge;
    }
    // A file that grew while read may have outgrown the room for its key lines.
    text.Grow(ArenaBytes(read.Size), read.Size + 1);
    Parse(std::move(text), read.Size);
    return TLoadStatus::Loaded;
}

// One pass over the text, 64 bytes at a time: the LFs found by the block
// masks end the lines, each line is classified by ClassifyLine, and a header
// adds a section while a key line adds its offset. A line holding a CR other
// than right before its end (a lone CR) is compacted in place first; every
// other line is taken as it lies, its last CR cut off by the trimming.
void TCoolIni::Parse(TTextArena text, std::size_t size) {
    char* data = text.Data();
    auto* const keys = reinterpret_cast<std::uint32_t*>(data + KeysOffset(size));
    // A pointer, not a count: a store through a uint32_t pointer could alias
    // a uint32_t counter, which would then live in memory instead of a register.
    std::uint32_t* keyOut = keys;
    std::vector<TSection> sections;
    bool inSection = false;

    std::size_t lineStart = 0;
    // The first lone CR not yet compacted, kNoLoneCr when none is known.
    std::size_t pendingLone = kNoLoneCr;
    std::uint64_t blockLone = 0;
    std::size_t base = 0;
    const auto takeLine = [&](std::size_t begin, std::size_t end) {
        std::size_t length = end - begin;
        if (pendingLone < end) {
            length = CompactCrs(data + begin, length);
            // The next lone CR past this line, if the current block shows one;
            // later blocks report their own.
            const std::size_t bit = end - base;
            const std::uint64_t rest = bit >= 63 ? 0 : blockLone & (~std::uint64_t{0} << (bit + 1));
            pendingLone =
                rest != 0 ? base + static_cast<std::size_t>(std::countr_zero(rest)) : kNoLoneCr;
        }
        const TLineClass line = ClassifyPaddedLine(std::string_view(data + begin, length));
        if (line.Kind == TLineKind::Key) {
            if (inSection) {
                *keyOut++ = static_cast<std::uint32_t>(line.Trimmed.data() - data);
            }
        } else if (line.Kind == TLineKind::Section) {
            sections.push_back(TSection{static_cast<std::uint32_t>(line.Name.data() - data),
                                        static_cast<std::uint32_t>(line.Name.size()),
                                        static_cast<std::uint32_t>(keyOut - keys)});
            inSection = true;
        }
    };
    for (; base < size; base += 64) {
        const char* block = data + base;
        TBlockMasks masks = ScanBlock(block);
        std::uint64_t valid = LowBits(size - base);
        if ((masks.Sub & valid) != 0) {
            // The text ends at its first 0x1A; a LF there stands for the end.
            size = base + static_cast<std::size_t>(std::countr_zero(masks.Sub & valid));
            data[size] = '\n';
            masks = ScanBlock(block);
            valid = LowBits(size - base);
        }
        blockLone = 0;
        if ((masks.Cr & valid) != 0) {
            const std::uint64_t beforeLf =
                (masks.Lf >> 1) | (static_cast<std::uint64_t>(block[64] == '\n') << 63);
            blockLone = masks.Cr & ~beforeLf & valid;
            if (blockLone != 0 && pendingLone == kNoLoneCr) {
                pendingLone = base + static_cast<std::size_t>(std::countr_zero(blockLone));
            }
        }
        for (std::uint64_t lf = masks.Lf & valid; lf != 0; lf &= lf - 1) {
            const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(lf));
            takeLine(lineStart, end);
            lineStart = end + 1;
        }
    }
    if (lineStart < size) {
        base = size; // past every block: no lone CR is left after the last line
        blockLone = 0;
        takeLine(lineStart, size);
    }
    FSections = std::move(sections);
    FKeys = keys;
    FKeyCount = static_cast<std::uint32_t>(keyOut - keys);
    FText = std::move(text);
    FTextSize = size;
    FSectionScanBudget = ScanBudget(FSections.size());
    FKeyScanBudget = ScanBudget(FKeyCount);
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
    return FLookups->Sections->Find(name, static_cast<std::uint32_t>(FSectionIndex), nameAt);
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
    std::string_view value = Trim(KeyLineValue(found.Keys.Strings(found.Index)));
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
        value = value.size() == 1 ? std::string_view{} : value.substr(1, value.size() - 2);
    }
    return std::string(value);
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

std::string TCoolIni::LoadErrorText() const {
    return LoadFailureText(FFileName, FLoadStatus, FLoadError);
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

bool TCoolIni::TLineWalker::Next(TLine& line) {
    if (FPos >= FText.size()) {
        return false;
    }
    const char* begin = FText.data() + FPos;
    const std::size_t available = FText.size() - FPos;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - begin) : available;
    FPos += length + 1;
    line.Number = ++FNumber;
    // The loader left every CR of the text in a run at the end of its line.
    line.Text = WithoutTrailingCrs(std::string_view(begin, length));
    line.Class = ClassifyPaddedLine(line.Text);
    line.Key = -1;
    if (line.Class.Kind == TLineKind::Section) {
        ++FSection;
        FKeys = 0;
    } else if (line.Class.Kind == TLineKind::Key && FSection >= 0) {
        line.Key = FKeys++;
    }
    line.Section = FSection;
    return true;
}
