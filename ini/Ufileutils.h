#pragma once

#include "Utextarena.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most bytes of text a file may hold to be read at all: a base far beyond
// any real dictionary (the shipped one is 9 KB) is someone's mistake or
// someone's trap, and reading it whole would take the memory with it. Line
// records hold 32-bit offsets, so the cap must stay below 4 GiB.
inline constexpr std::size_t kMaxTextSize = std::size_t{256} * 1024 * 1024;

// Bytes readable past the end of the text that a stream or store loads, so that
// scanners may look at a whole block without a bounds check. The byte right
// after the text is always a line feed.
inline constexpr std::size_t kTextPadding = 80;

// True when path names an existing file system entry that is not a directory
// (symbolic links are followed).
bool FileExists(const std::string& path);

// The one write call under WriteAll, shaped as write(2): the count written, or -1 with
// errno set.
using TWriteProc = long (*)(int fd, const void* buffer, std::size_t count);

// Replaces the call under WriteAll, so that tests can stage what the system seldom does;
// null brings back write(2). Returns the call it replaces.
TWriteProc SetWriteProc(TWriteProc proc);

// Writes all of bytes to the open descriptor fd, in as many writes as it takes; false when
// some could not be written, with errno telling why. An interrupted write (EINTR) is made
// again; a write that takes nothing of what is left fails with EIO, where trying again
// could go on for ever.
bool WriteAll(int fd, std::string_view bytes);

// Where a text stream gets its bytes from.
class TByteSource {
public:
    TByteSource() = default;
    TByteSource(const TByteSource&) = delete;
    TByteSource& operator=(const TByteSource&) = delete;
    virtual ~TByteSource() = default;
    // Reads up to size bytes into buffer: the count read, 0 at the end of the
    // data, -1 on a read error (errno tells which).
    virtual std::ptrdiff_t Read(char* buffer, std::size_t size) = 0;
};

// A file opened for reading (readOnly) or for reading and updating; nothing is
// ever written through it. The open does not block, so a FIFO standing in the
// file's place reads as whatever is in it at that moment.
class TFileSource final : public TByteSource {
public:
    TFileSource(const std::string& path, bool readOnly);
    ~TFileSource() override;
    bool IsOpen() const { return FHandle >= 0; }
    // errno of a failed open; 0 when the file is open.
    int OpenError() const { return FOpenError; }
    // True when what was opened is a regular file (not a device, FIFO or socket).
    bool IsRegular() const { return RegularSize() >= 0; }
    // The size of what was opened when it is a regular file; -1 otherwise.
    std::int64_t RegularSize() const;
    // The file's size when it is a regular file, else 0.
    std::size_t SizeHint() const;
    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
    int FHandle = -1;
    int FOpenError = 0;
};

// How ReadText ended.
enum class TReadEnd : std::uint8_t {
    Complete, // the end of the data
    Failed,   // a read error; Error holds its errno
    TooLarge, // more than kMaxTextSize bytes before the end
};

struct TReadResult {
    TReadEnd End = TReadEnd::Complete;
    // The bytes read.
    std::size_t Size = 0;
    int Error = 0;
};

// Reads all the data of source into arena after the already bytes that are
// there, growing it as needed (keeping
// kTextPadding bytes free at its end). Stops at the end of the data, at a read
// error, or past kMaxTextSize bytes. A byte 0x1A is read like any other: where
// the text ends is the caller's rule. When Complete, the arena holds Size
// bytes, then a line feed, then readable padding up to kTextPadding bytes.
TReadResult ReadText(TByteSource& source, TTextArena& arena, std::size_t already = 0);

// A text stream over a byte source:
// - every CR (0x0D) is dropped wherever it stands;
// - a byte 0x1A ends the data: neither it nor anything after it is read;
// - a line ends at LF, and the last line needs none; lines may be of any
//   length, up to kMaxTextSize bytes of data in all;
// - a NUL byte is an ordinary byte of its line (Trim removes it only at the ends);
// - a read error, or data beyond kMaxTextSize bytes, ends the data: the line
//   being read when it happened is dropped, the lines before it stand, and
//   Failed() becomes true.
//
// The stream reads all its data at the first request, in large reads, into
// one buffer, and scans it as the store's loader does (TTextScanner); its lines
// are then split as the store's walk splits them (SplitLine). Lines are views
// into that buffer, so reading them copies nothing and they stay valid while
// the stream (or whoever took its text with TakeText) keeps the buffer.
class TTextStream {
public:
    // sizeHint: the expected size of the data (0 when unknown); the buffer
    // grows past it if need be.
    explicit TTextStream(TByteSource& source, std::size_t sizeHint = 0);
    TTextStream(const TTextStream&) = delete;
    TTextStream& operator=(const TTextStream&) = delete;

    // The end indicator: set once a read has met the end of the data.
    bool Eof() const { return FEof; }
    // True when the data ended with a read error or at the size cap.
    bool Failed() const { return FFailed; }
    // The next line without its LF and without CRs; the empty text at the
    // end of the data, where Eof() is set.
    std::string_view NextLine();
    // Hands over the buffer that every line returned so far lies in; the
    // stream then acts as at its end.
    TTextArena TakeText();

private:
    void Load();

    TByteSource& FSource;
    std::size_t FSizeHint;
    TTextArena FData;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FLoaded = false;
    bool FEof = false;
    bool FFailed = false;
};

// One line of the stream, trimmed of the bytes 0x00 to 0x20 at both ends when
// trim is set; the empty text at the end of the data.
std::string ReadLine(TTextStream& stream, bool trim);
