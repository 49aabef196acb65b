#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// True when path names an existing file system entry that is not a directory
// (symbolic links are followed).
bool FileExists(const std::string& path);

// Where a text stream gets its bytes from.
class TByteSource {
public:
    TByteSource() = default;
    TByteSource(const TByteSource&) = delete;
    TByteSource& operator=(const TByteSource&) = delete;
    virtual ~TByteSource() = default;
    // Reads up to size bytes into buffer: the count read, 0 at the end of the
    // data, -1 on a read error.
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
    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
    int FHandle = -1;
};

// A text stream over a byte source, read in large blocks:
// - every CR (0x0D) is dropped wherever it stands;
// - a byte 0x1A ends the data: neither it nor anything after it is read;
// - a line ends at LF, and the last line needs none; lines may be of any length;
// - a NUL byte is an ordinary byte of its line (Trim removes it only at the ends);
// - a read error ends the data: the line being read when it happened is
//   dropped, lines returned before it stand, and Failed() becomes true.
class TTextStream {
public:
    static constexpr std::size_t BlockSize = 64 * 1024;

    explicit TTextStream(TByteSource& source);
    TTextStream(const TTextStream&) = delete;
    TTextStream& operator=(const TTextStream&) = delete;

    // The end indicator: set once a read has met the end of the data.
    bool Eof() const { return FEof; }
    // True when the data ended with a read error.
    bool Failed() const { return FFailed; }
    // The next line without its LF and without CRs; valid until the next call.
    // At the end of the data it is empty and Eof() is set.
    std::string_view NextLine();

private:
    bool Refill();

    TByteSource& FSource;
    std::unique_ptr<char[]> FBlock;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    // Set when every CR of the block stands right before an LF (or in its last
    // byte, where it belongs to a line that goes on in the next block), so a
    // line ended inside the block holds at most one CR, right at its end.
    bool FCrOnlyBeforeLf = true;
    std::string FLine;
    bool FSourceDone = false;
    bool FEof = false;
    bool FFailed = false;
};

// One line of the stream, trimmed of the bytes 0x00 to 0x20 at both ends when
// trim is set; the empty text at the end of the data.
std::string ReadLine(TTextStream& stream, bool trim);
