#pragma once

#include "Ucasefold.h"
#include "Ufileutils.h"
#include "Uinisyntax.h"
#include "Ukeylines.h"
#include "Ulinenumbers.h"
#include "Ulinesplit.h"
#include "Utextarena.h"
#include "Utextscan.h"
#include "uClasses.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How a store's last load ended. Every status but Loaded leaves the store empty.
enum class TLoadStatus : std::uint8_t {
    Loaded,     // the file was read (an empty store if the file holds no section)
    Missing,    // no such file, a directory, or a path that cannot be looked up
    NotRegular, // a device, FIFO or socket, also behind a symbolic link
    TooLarge,   // more than kMaxTextSize bytes, also a file that grew past it while read
    OpenFailed, // the file is there but open() refused it (Error: errno)
    ReadFailed, // reading failed part-way (Error: errno)
};

// What a load met, as data: the store words nothing, each front end says it in its own
// language. FileName is the name as given, bytes untouched.
struct TLoadFailure {
    TLoadStatus Status = TLoadStatus::Loaded;
    // errno for OpenFailed and ReadFailed, and for a Missing path that could not be
    // looked up; else 0.
    int Error = 0;
    std::string FileName;

    bool operator==(const TLoadFailure&) const = default;
};

// Why a load gave no content, the errno sorted into what a user can act on. Every front
// end words these, and only these.
enum class TLoadReason : std::uint8_t {
    None,           // Loaded
    NoSuchFile,     // Missing: nothing there (also a dangling link, a path through a file)
    IsFolder,       // Missing: a folder stands at the name
    NoFolderAccess, // Missing: a folder on the way may not be searched
    TooManyLinks,   // Missing: a loop of symbolic links
    NameTooLong,    // Missing
    NotRegular,     // a device, FIFO or socket
    TooLarge,       // above kMaxTextSize
    NoPermission,   // open or read refused (EACCES, EPERM)
    InputOutput,    // EIO
    TooManyFiles,   // EMFILE, ENFILE
    NoMemory,       // ENOMEM
    Busy,           // EBUSY, ETXTBSY, EAGAIN
    OpenFailed,     // another errno from open(): Error tells it
    ReadFailed,     // another errno from read(): Error tells it
};
TLoadReason LoadReason(const TLoadFailure& failure);

// The store's constructor options by name; the defaults are the way the program opens
// its bases. At the call site:  OpenStore(path, {.ShowErrors = true}).
struct TStoreOptions {
    // Open the file for reading only; else for reading and updating (nothing is written).
    bool ReadOnly = true;
    // Hand a file that exists but cannot be read to the show-errors hook.
    bool ShowErrors = false;
    // Keys match without regard to case (section names always do).
    bool IgnoreCase = true;
};

// Shows what a load with show errors set met.
using TShowErrorProc = void (*)(const TLoadFailure& failure);

// Installs the process-wide hook through which a store with show errors set reports a
// file that exists but cannot be read: a front end that shows errors installs its own.
// Null restores the default, which shows nothing (the failure stays in LoadFailure).
// Returns the hook it replaces.
TShowErrorProc SetShowErrorProc(TShowErrorProc proc);

// An INI-style text file, read whole when the store is created; it answers
// string and integer reads by section and key and never writes the file.
//
// One engine, in units of its own: the text rules applied once as the file is
// read (TTextScanner, Utextscan.h), which leaves a scanned text that every
// later reader splits the same way (Ulinesplit.h); each line classified by
// ClassifyLine (Uinisyntax.h); names matched by the base's encoding
// (TTextFolding, Ucasefold.h); where the key lines start, by position, in a
// table of one bit a byte of text (TKeyLines, Ukeylines.h); an index for
// lookups grown costly (TNameIndex, Unameindex.h); line numbers for tools
// (TLineNumbers, Ulinenumbers.h).
//
// Syntax (ClassifyLine): lines are trimmed of the bytes 0x00-0x20 and empty
// ones skipped; a line "[...]" opens a section named by its trimmed inside;
// any other line holding "=" is a key line of the current section, stored
// whole; every other line is dropped. Section names match without regard to
// case, keys too when ignoreCase is set; case-blind matching folds by the
// base's encoding (UTF-8 when the whole text is, else Windows-1251). Reads
// start their section search at the section found last (the cursor), so of
// two sections of the same name a read finds the first one at or after the
// cursor.
//
// Only a regular file of at most kMaxTextSize bytes is read; anything else
// gives an empty store, and LoadStatus tells why.
//
// Lookups are linear scans while they stay cheap; once a store has spent
// about two passes over its sections (or key lines) on scanning, it builds an
// index by folded name and answers from it, with the same result, so a
// hostile order of sections costs no quadratic time.
class TCoolIni {
public:
    // A key line found by FindKey: Section is the section's position (-1 when
    // it is missing), Keys its key lines, Index the line's position in them or
    // -1, and Value the line's value as ReadString gives it (empty when the key
    // is missing). Views into the store's text.
    struct TFoundKey {
        std::int32_t Section = -1;
        TKeyListView Keys;
        std::int32_t Index = -1;
        std::string_view Value;

        bool Found() const { return Index >= 0; }
        // The value as ReadInteger reads it.
        std::int32_t Integer(std::int32_t defaultValue) const {
            return Value.empty() ? defaultValue : StrToIntOrDefault(Value, defaultValue);
        }
    };

    explicit TCoolIni(const std::string& fileName, TStoreOptions options = {});
    TCoolIni(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase);
    ~TCoolIni();
    TCoolIni(const TCoolIni&) = delete;
    TCoolIni& operator=(const TCoolIni&) = delete;

    // The value trimmed and unquoted (one pair of enclosing double quotes
    // removed); defaultValue, untouched, when the section or the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue);
    // The value as an integer of StrToIntOrDefault's syntax; defaultValue when
    // it is missing, empty or no integer.
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue);

    // Replaces the store's content by the file's. A missing file or a
    // directory gives an empty store; so does a file that cannot be read,
    // reported through the show-errors hook when ShowErrors is set.
    void LoadFromFile(const std::string& fileName, TStoreOptions options);
    void LoadFromFile(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase);
    // Frees every section and its key lines, and the file's text.
    void Clear();
    // Finds the section (moving the cursor to it) and the key's line in it, with
    // its value: the lookup ReadString and ReadInteger make, once.
    TFoundKey FindKey(const std::string& section, const std::string& key);
    // The position of the section FindKey's search finds for name (-1 when none), without
    // moving the cursor or reading a key: for a reader that reads the section itself.
    std::int32_t FindSection(std::string_view name);
    // What FindKey gives once its section search has found the section at position
    // section: the cursor moves there, and the key's line is looked up in it. For a
    // reader that knows which section a search would find, such as the only one of its
    // name, which every search finds wherever it starts.
    TFoundKey FindKeyAt(std::int32_t section, const std::string& key);
    // Puts the section cursor back where a load leaves it, so that the reads
    // that follow find what they would find in a store just opened over the
    // same text. Changes nothing else.
    void ResetCursor() { FSectionIndex = 0; }
    // Moves the section cursor to the section at position section, as FindKeyAt there
    // does: for a reader that reads that section's key lines itself (SectionKeys). Only
    // the cursor: lines read so are not counted towards indexing a section's keys. Throws
    // std::out_of_range for a position SectionKeys refuses.
    void MoveCursorTo(std::int32_t section) {
        SectionAt(section);
        FSectionIndex = section;
    }

    // The sections in file order, named as stored after trimming. Views stay
    // valid until the store is cleared, reloaded or destroyed.
    std::int32_t SectionCount() const { return static_cast<std::int32_t>(FSections.size()); }
    // Inline: a walk over a million slot sections reads each one's name and key lines.
    std::string_view SectionName(std::int32_t index) const { return NameOf(SectionAt(index)); }
    TKeyListView SectionKeys(std::int32_t index) const {
        const TSection& section = SectionAt(index);
        return TKeyListView(
            FText.Data(), FTextSize, &FKeys, section.FirstKey,
            static_cast<std::int32_t>(EndKeyOf(static_cast<std::size_t>(index)) - section.FirstKey),
            section.NameOffset, FIgnoreCase, &FNames);
    }

    // Which lookups have gone over to an index so far (for tests and
    // benchmarks): the section list, and how many key lists.
    bool SectionsIndexed() const;
    std::int32_t KeyListsIndexed() const;

    // --- Why the last load gave what it gave.
    TLoadStatus LoadStatus() const { return FLoadStatus; }
    // errno for OpenFailed and ReadFailed (and a Missing path's lookup); else 0.
    int LoadError() const { return FLoadError; }
    // The status, the errno and the file name together, for a front end to word.
    TLoadFailure LoadFailure() const { return {FLoadStatus, FLoadError, FFileName}; }

    // --- For tools that report a base's mistakes by line. None of these changes
    // a read, and none costs a normal load anything: line numbers are derived
    // from where a line lies in the text, when first asked (then a table of the
    // line ends is kept, 4 bytes a line).

    // The 1-based line (counting LFs) of the header of the section at index.
    std::int32_t SectionLineNumber(std::int32_t section) const;
    // The 1-based line of the key line at position key of the section.
    std::int32_t KeyLineNumber(std::int32_t section, std::int32_t key) const;

    // One line of the loaded text, as a walk gives it.
    struct TLine {
        std::int32_t Number = 0;   // 1-based, counting LFs before it
        std::string_view Text;     // the line without LF and CRs, untrimmed
        TLineClass Class;          // Kind, Trimmed, Name, by ClassifyLine
        std::int32_t Section = -1; // the section it opens or lies in; -1 above the first header
        std::int32_t Key = -1;     // its position in SectionKeys(Section) when kept as a key line
        // True when the store keeps the line: a header, or a key line in a section.
        bool Kept() const {
            return Class.Kind == TLineKind::Section || (Class.Kind == TLineKind::Key && Key >= 0);
        }
    };

    // Numbers the lines of a walk and tells which section each lies in.
    class TLineCounter {
    public:
        // Fills line for the next line, whose text (without LF and CRs) is text.
        // Always inlined into the walks, whose loops it is most of.
        [[gnu::always_inline]] void Fill(TLine& line, std::string_view text);
        // The number the next line gets.
        std::int32_t NextNumber() const { return FNumber + 1; }
        // Counts the next line, known to be a key line of a section, as Fill would.
        void CountKeyLine() {
            ++FNumber;
            ++FKeys;
        }

    private:
        std::int32_t FNumber = 0;
        std::int32_t FSection = -1;
        std::int32_t FKeys = 0;
    };

    // Every line of the loaded text in file order, including the lines the
    // store drops, from the same read that built the store: the text ends at a
    // byte 0x1A; a last line without LF counts unless it is empty once its CRs
    // are dropped. Valid while the store keeps its content.
    class TLineWalker {
    public:
        // Fills line with the next line; false after the last. Inline: tools walk
        // every line of large bases, and a call per line costs more than the work.
        bool Next(TLine& line);

    private:
        friend class TCoolIni;
        explicit TLineWalker(std::string_view text) : FText(text) {}

        std::string_view FText;
        std::size_t FPos = 0;
        TLineCounter FCounter;
    };
    TLineWalker WalkLines() const { return TLineWalker(Text()); }

    // Calls visit(const TLine&) for every line WalkLines gives, in the same order
    // with the same content: one loop over the text's blocks, for tools whose
    // work per line is small beside a step of the walker.
    template <typename TVisit> void ForEachLine(TVisit&& visit) const;

    // ForEachLine for tools that tell their common lines from the others more
    // cheaply than ClassifyLine: each line goes first to take(number, text), with
    // its number and its text as TLine gives them, which returns true when it has
    // dealt with the line. It may do so only for a key line of a section (a line
    // after a header that holds "=" and starts with a byte that is no blank and no
    // "["). The other lines go to visit as ForEachLine gives them.
    template <typename TTake, typename TVisit> void ForEachLine(TTake&& take, TVisit&& visit) const;

    // The loaded text the walks go over, scanned (Ulinesplit.h): it ends at the
    // file's end or its first byte 0x1A, the CRs of each line stand in a run at
    // its end, and it is followed by a LF and kTextPadding readable bytes, so a
    // scan may read up to kTextPadding bytes from any position within it.
    std::string_view Text() const { return {FText.Data(), FTextSize}; }

    // --- How names match. Case-blind matching folds by the base's encoding:
    // UTF-8 when the whole text is valid UTF-8, else Windows-1251.
    bool TextIsUtf8() const { return FNames.IsUtf8(); }
    // True when two names match as section names do (always case-blind).
    bool SameName(std::string_view a, std::string_view b) const { return FNames.Same(a, b); }
    // The name in its folded form: names that SameName matches have the same.
    std::string FoldName(std::string_view name) const { return FoldText(name, FNames.Folding()); }

private:
    // A section: its name in the text, and its key lines as the positions
    // [FirstKey, next section's FirstKey) of FKeys.
    struct TSection {
        std::uint32_t NameOffset;
        std::uint32_t NameLength;
        std::uint32_t FirstKey;
    };
    // The indexes built when lookups grow costly, and what the loader's scan
    // hands each line to; defined with the code.
    struct TLookups;
    class TLoaderSink;

    TLoadStatus ReadFile();
    const TSection& SectionAt(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= FSections.size()) {
            ThrowSectionOutOfRange();
        }
        return FSections[static_cast<std::size_t>(index)];
    }
    [[noreturn]] static void ThrowSectionOutOfRange();
    std::string_view NameOf(const TSection& section) const {
        return {FText.Data() + section.NameOffset, section.NameLength};
    }
    // The first key line of the section with the key: its position (-1 when none) and
    // where it starts.
    struct TKeyLineAt {
        std::int32_t Index = -1;
        std::uint32_t Offset = 0;
    };
    TKeyLineAt FindKeyIn(std::int32_t section, std::string_view key);
    std::int32_t LineNumberAt(std::size_t offset) const;
    // The key lines of a section as the positions [first, end) of FKeys.
    std::uint32_t FirstKeyOf(std::size_t section) const { return FSections[section].FirstKey; }
    std::uint32_t EndKeyOf(std::size_t section) const {
        return section + 1 < FSections.size() ? FSections[section + 1].FirstKey : FKeys.Count();
    }

    std::vector<TSection> FSections;
    std::string FFileName;
    std::int32_t FSectionIndex = 0;
    bool FReadOnly = true;
    bool FShowErrors = false;
    bool FIgnoreCase = true;

    TLoadStatus FLoadStatus = TLoadStatus::Missing;
    int FLoadError = 0;
    // The file's text (FTextSize bytes, then a LF), and after it the table
    // of the key lines of all sections in file order (Ukeylines.h).
    TTextArena FText;
    std::size_t FTextSize = 0;
    TKeyLines FKeys;
    // Scanning still allowed before an index is built, in names compared.
    std::int64_t FSectionScanBudget = 0;
    std::int64_t FKeyScanBudget = 0;
    std::unique_ptr<TLookups> FLookups;
    // How names match, decided from the text when first needed.
    TTextFolding FNames;
    // Made at the first line-number request.
    mutable std::unique_ptr<TLineNumbers> FLineNumbers;
};

// A store over path:  OpenStore(path)  or  OpenStore(path, {.ShowErrors = true}).
inline TCoolIni OpenStore(const std::string& path, TStoreOptions options = {}) {
    return TCoolIni(path, options);
}

[[gnu::always_inline]] inline void TCoolIni::TLineCounter::Fill(TLine& line,
                                                                std::string_view text) {
    line.Number = ++FNumber;
    line.Text = text;
    line.Class = ClassifyPaddedLine(line.Text);
    line.Key = -1;
    if (line.Class.Kind == TLineKind::Section) {
        ++FSection;
        FKeys = 0;
    } else if (line.Class.Kind == TLineKind::Key && FSection >= 0) {
        line.Key = FKeys++;
    }
    line.Section = FSection;
}

inline bool TCoolIni::TLineWalker::Next(TLine& line) {
    if (FPos >= FText.size()) {
        return false;
    }
    const TSplitLine split = SplitLine(FText.data(), FText.size(), FPos);
    if (split.Unended && split.Text.empty()) {
        return false; // CRs after the last LF: with the CRs dropped, no line
    }
    FCounter.Fill(line, split.Text);
    return true;
}

template <typename TVisit> void TCoolIni::ForEachLine(TVisit&& visit) const {
    ForEachLine([](std::int32_t, std::string_view) { return false; }, visit);
}

template <typename TTake, typename TVisit>
void TCoolIni::ForEachLine(TTake&& take, TVisit&& visit) const {
    const char* const text = FText.Data();
    const std::size_t size = FTextSize;
    TLineCounter counter;
    TLine line;
    for (std::size_t pos = 0; pos < size;) {
        const TSplitLine split = SplitLine(text, size, pos);
        if (split.Unended && split.Text.empty()) {
            break; // CRs after the last LF: with the CRs dropped, no line
        }
        if (take(counter.NextNumber(), split.Text)) {
            counter.CountKeyLine();
        } else {
            counter.Fill(line, split.Text);
            visit(static_cast<const TLine&>(line));
        }
    }
}
