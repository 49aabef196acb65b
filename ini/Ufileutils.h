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
    // The file's size when it is a regular file, else 0.
    std::size_t SizeHint() const;
    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
    int FHandle = -1;
};

// A text stream over a byte source:
// - every CR (0x0D) is dropped wherever it stands;
// - a byte 0x1A ends the data: neither it nor anything after it is read;
// - a line ends at LF, and the last line needs none; lines may be of any length;
// - a NUL byte is an ordinary byte of its line (Trim removes it only at the ends);
// - a read error ends the data: the line being read when it happened is
//   dropped, the lines before it stand, and Failed() becomes true.
//
// The stream reads all its data at the first request, in large reads, into
// one buffer; lines are views into that buffer, so reading them copies
// nothing and they stay valid while the stream (or whoever took its text
// with TakeText) keeps the buffer.
class TTextStream {
public:
    // sizeHint: the expected size of the data (0 when unknown); the buffer
    // grows past it if need be.
    explicit TTextStream(TByteSource& source, std::size_t sizeHint = 0);
    TTextStream(const TTextStream&) = delete;
    TTextStream& operator=(const TTextStream&) = delete;

    // The end indicator: set once a read has met the end of the data.
    bool Eof() const { return FEof; }
    // True when the data ended with a read error.
    bool Failed() const { return FFailed; }
    // The next line without its LF and without CRs; the empty text at the
    // end of the data, where Eof() is set.
    std::string_view NextLine();
    // Hands over the buffer that every line returned so far lies in; the
    // stream then acts as at its end.
    std::unique_ptr<char[]> TakeText();

private:
    void Load();

    TByteSource& FSource;
    std::size_t FSizeHint;
    std::unique_ptr<char[]> FData;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    // Set when every CR of the data stands right before an LF or at the very
    // end, so a line holds at most one CR, right at its end.
    bool FCrOnlyBeforeLf = true;
    bool FLoaded = false;
    bool FEof = false;
    bool FFailed = false;
};

// One line of the stream, trimmed of the bytes 0x00 to 0x20 at both ends when
// trim is set; the empty text at the end of the data.
std::string ReadLine(TTextStream& stream, bool trim);
