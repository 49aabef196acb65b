#include "Utcoolini.h"

#include "Unameindex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>

namespace {

void ShowNothing(const TLoadFailure&) {
}

TShowErrorProc ShowErrorProc = &ShowNothing;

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
// table of its key lines.
std::size_t KeysOffset(std::size_t size) {
    return (size + kTextPadding + 63) / 64 * 64;
}

std::size_t ArenaBytes(std::size_t size) {
    return KeysOffset(size) + TKeyLines::RoomFor(size);
}

// Bytes read and scanned at a time: small enough that the scanner finds them
// in the cache the read has just filled.
constexpr std::size_t kReadChunk = 128 * 1024;

} // namespace

// What the loader's scan hands each line to: it classifies the line with
// ClassifyPaddedLine and records a header as a section and a key line by
// where its first byte stands.
class TCoolIni::TLoaderSink {
public:
    TLoaderSink(const char* data, void* keys, std::size_t size) : FData(data), FKeys(keys, size) {}

    [[gnu::always_inline]] void operator()(std::string_view text) {
        const TLineClass line = ClassifyPaddedLine(text);
        if (line.Kind == TLineKind::Key) {
            if (FInSection) {
                FKeys.Add(static_cast<std::size_t>(line.Trimmed.data() - FData));
            }
        } else if (line.Kind == TLineKind::Section) {
            // Its first key line is counted once the table is made.
            FSections.push_back(TSection{static_cast<std::uint32_t>(line.Name.data() - FData),
                                         static_cast<std::uint32_t>(line.Name.size()), 0});
            FInSection = true;
        }
    }

    std::vector<TSection>& Sections() { return FSections; }
    TKeyLineWriter& Keys() { return FKeys; }

private:
    const char* FData;
    TKeyLineWriter FKeys;
    std::vector<TSection> FSections;
    bool FInSection = false;
};

// The indexes of a store, made when scanning has grown costly.
struct TCoolIni::TLookups {
    std::unique_ptr<TNameIndex> Sections;
    std::unordered_map<std::int32_t, TNameIndex> Keys;
};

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
    const auto scannerAt = [&](std::size_t keys, std::size_t room) {
        return TTextScanner<TLoaderSink>(text.Data(),
                                         TLoaderSink(text.Data(), text.Data() + keys, room));
    };
    TTextScanner<TLoaderSink> scanner = scannerAt(keysOffset, expected);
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
        scanner = scannerAt(keysOffset, size);
    }
    text.Data()[size] = '\n';
    FTextSize = scanner.Finish(size);
    FSections = std::move(scanner.Sink().Sections());
    FKeys = scanner.Sink().Keys().Finish();
    TKeyLineCounter counter(FKeys);
    for (TSection& section : FSections) {
        section.FirstKey = counter.Before(section.NameOffset);
    }
    // Nothing may be read but the text with its padding and the key lines' table.
    text.Forbid(size + kTextPadding, keysOffset);
    text.Forbid(keysOffset + FKeys.Bytes(), text.Capacity());
    FText = std::move(text);
    FNames = TTextFolding(Text());
    FSectionScanBudget = ScanBudget(FSections.size());
    FKeyScanBudget = ScanBudget(FKeys.Count());
    return TLoadStatus::Loaded;
}

void TCoolIni::Clear() {
    FSections.clear();
    FSections.shrink_to_fit();
    FKeys = TKeyLines();
    FText = TTextArena();
    FTextSize = 0;
    FSectionIndex = 0;
    FLookups.reset();
    FNames = TTextFolding();
    FLineNumbers.reset();
}

std::int32_t TCoolIni::FindSection(std::string_view name) {
    const auto count = static_cast<std::int32_t>(FSections.size());
    if (count == 0) {
        return -1;
    }
    const auto matches = [&](std::int32_t i) {
        const TSection& section = FSections[static_cast<std::size_t>(i)];
        return section.NameLength == name.size() && FNames.Same(NameOf(section), name);
    };
    const TNameList names{this, [](const void* store, std::uint32_t i) {
                              const auto* self = static_cast<const TCoolIni*>(store);
                              return self->NameOf(self->FSections[i]);
                          }};
    if (FLookups == nullptr || FLookups->Sections == nullptr) {
        // The search from the cursor, while the scans it has cost stay within budget.
        const auto steps = static_cast<std::int32_t>(
            std::min<std::int64_t>(count, std::max<std::int64_t>(FSectionScanBudget, 1)));
        std::int32_t taken = 0;
        const std::int32_t found = FindFromCursor(count, FSectionIndex, steps, matches, taken);
        FSectionScanBudget -= taken;
        if (found >= 0 || steps == count) {
            return found;
        }
        if (FLookups == nullptr) {
            FLookups = std::make_unique<TLookups>();
        }
        FLookups->Sections =
            std::make_unique<TNameIndex>(static_cast<std::uint32_t>(count), FNames.Folding(), names,
                                         TNameIndex::TKeep::AllPositions);
    }
    const TNameIndex& index = *FLookups->Sections;
    // Reads tend to go from a section to one near it, forwards or (in a base
    // listed backwards) backwards. A name that no other section bears is
    // found wherever the search starts, so a match next to the cursor is the
    // answer, and it saves a visit to the table.
    for (const std::int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
        const std::int32_t near = FSectionIndex + step;
        if (near >= 0 && near < count && matches(near) &&
            index.Unique(static_cast<std::uint32_t>(near))) {
            return near;
        }
    }
    return index.Find(name, static_cast<std::uint32_t>(FSectionIndex), names);
}

TCoolIni::TKeyLineAt TCoolIni::FindKeyIn(std::int32_t section, std::string_view key) {
    // A key is the text before the first "=", so it never holds one. The key is short and
    // asked for once a slot: a walk, not a library search.
    if (std::find(key.begin(), key.end(), '=') != key.end()) {
        return {};
    }
    const auto at = static_cast<std::size_t>(section);
    const std::uint32_t first = FirstKeyOf(at);
    const std::uint32_t count = EndKeyOf(at) - first;
    const std::string_view text = Text();
    const TTextFolding* folding = FIgnoreCase ? &FNames : nullptr;
    if (count < kKeyIndexMinimum || FKeyScanBudget > 0) {
        // The section's lines are the first after its header.
        TKeyLineCursor lines =
            count > 0 ? FKeys.CursorNear(FSections[at].NameOffset, first) : TKeyLineCursor();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = lines.Next();
            if (LineHasKey(text.substr(offset), key, folding)) {
                FKeyScanBudget -= i + 1;
                return {static_cast<std::int32_t>(i), offset};
            }
        }
        FKeyScanBudget -= count;
        return {};
    }
    if (FLookups == nullptr) {
        FLookups = std::make_unique<TLookups>();
    }
    // The key of a stored line: the text before its first "=".
    struct TSectionLines {
        std::string_view Text;
        const TKeyLines* Lines;
        std::uint32_t First;
    };
    const TSectionLines lines{text, &FKeys, first};
    const TNameList keys{&lines, [](const void* context, std::uint32_t i) {
                             const auto* own = static_cast<const TSectionLines*>(context);
                             const std::string_view line =
                                 own->Text.substr(own->Lines->Offset(own->First + i));
                             return line.substr(0, line.find('='));
                         }};
    auto found = FLookups->Keys.find(section);
    if (found == FLookups->Keys.end()) {
        found =
            FLookups->Keys
                .try_emplace(section, count, FIgnoreCase ? FNames.Folding() : TCaseFolding::Exact,
                             keys, TNameIndex::TKeep::FirstPosition)
                .first;
    }
    const std::int32_t index = found->second.Find(key, 0, keys);
    return index < 0 ? TKeyLineAt{}
                     : TKeyLineAt{index, FKeys.Offset(first + static_cast<std::uint32_t>(index))};
}

TCoolIni::TFoundKey TCoolIni::FindKey(const std::string& section, const std::string& key) {
    const std::int32_t found = FindSection(section);
    return found < 0 ? TFoundKey{} : FindKeyAt(found, key);
}

TCoolIni::TFoundKey TCoolIni::FindKeyAt(std::int32_t section, const std::string& key) {
    TFoundKey result{section, SectionKeys(section), -1, {}};
    FSectionIndex = section;
    const TKeyLineAt line = FindKeyIn(section, key);
    result.Index = line.Index;
    if (result.Found()) {
        result.Value = ValueAsRead(result.Keys.StringAt(line.Offset));
    }
    return result;
}

std::string TCoolIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
    const TFoundKey found = FindKey(section, key);
    return found.Found() ? std::string(found.Value) : defaultValue;
}

std::int32_t TCoolIni::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) {
    return FindKey(section, key).Integer(defaultValue);
}

void TCoolIni::ThrowSectionOutOfRange() {
    throw std::out_of_range("TCoolIni: section index out of range");
}

bool TCoolIni::SectionsIndexed() const {
    return FLookups != nullptr && FLookups->Sections != nullptr;
}

std::int32_t TCoolIni::KeyListsIndexed() const {
    return FLookups != nullptr ? static_cast<std::int32_t>(FLookups->Keys.size()) : 0;
}

std::int32_t TCoolIni::LineNumberAt(std::size_t offset) const {
    if (FLineNumbers == nullptr) {
        FLineNumbers = std::make_unique<TLineNumbers>(Text());
    }
    return FLineNumbers->At(offset);
}

std::int32_t TCoolIni::SectionLineNumber(std::int32_t section) const {
    return LineNumberAt(SectionAt(section).NameOffset);
}

std::int32_t TCoolIni::KeyLineNumber(std::int32_t section, std::int32_t key) const {
    return LineNumberAt(SectionKeys(section).Offset(key));
}
