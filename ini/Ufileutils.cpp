#include "Ufileutils.h"

#include "Uconvert.h"
#include "Ulinesplit.h"
#include "Utextscan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The first read asks for this much when nothing is known of the size.
constexpr std::size_t kFirstRead = 64 * 1024;

long SystemWrite(int fd, const void* buffer, std::size_t count) {
    return ::write(fd, buffer, count);
}

TWriteProc WriteProc = &SystemWrite;

} // namespace

TWriteProc SetWriteProc(TWriteProc proc) {
    const TWriteProc previous = WriteProc;
    WriteProc = proc != nullptr ? proc : &SystemWrite;
    return previous;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long written = WriteProc(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

TFileSource::TFileSource(const std::string& path, bool readOnly)
    : FHandle(::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK)),
      FOpenError(FHandle < 0 ? errno : 0) {
}

TFileSource::~TFileSource() {
    if (FHandle >= 0) {
        ::close(FHandle);
    }
}

std::int64_t TFileSource::RegularSize() const {
    struct stat info {};
    if (FHandle < 0 || ::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return std::max<std::int64_t>(info.st_size, 0);
}

std::size_t TFileSource::SizeHint() const {
    return static_cast<std::size_t>(std::max<std::int64_t>(RegularSize(), 0));
}

std::ptrdiff_t TFileSource::Read(char* buffer, std::size_t size) {
    if (FHandle < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t count = ::read(FHandle, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count < 0 ? -1 : count;
        }
    }
}

TReadResult ReadText(TByteSource& source, TTextArena& arena, std::size_t already) {
    // One byte past the cap is enough to know the data is too large.
    constexpr std::size_t kLimit = kMaxTextSize + 1;
    TReadResult result;
    result.Size = already;
    if (arena.Capacity() < already + kFirstRead + kTextPadding) {
        arena.Grow(already + kFirstRead + kTextPadding, already);
    }
    for (;;) {
        const std::size_t room = std::min(arena.Capacity() - kTextPadding, kLimit);
        if (result.Size == room) {
            if (room == kLimit) {
                result.End = TReadEnd::TooLarge;
                return result;
            }
            const std::size_t grown = std::min(arena.Capacity() * 2, kLimit + kTextPadding);
            arena.Grow(grown, result.Size);
            continue;
        }
        const std::ptrdiff_t count = source.Read(arena.Data() + result.Size, room - result.Size);
        if (count < 0) {
            result.End = TReadEnd::Failed;
            result.Error = errno;
            return result;
        }
        if (count == 0) {
            break;
        }
        result.Size += static_cast<std::size_t>(count);
    }
    arena.Data()[result.Size] = '\n';
    return result;
}

TTextStream::TTextStream(TByteSource& source, std::size_t sizeHint)
    : FSource(source), FSizeHint(sizeHint) {
}

// Reads the whole data into one buffer, sized from the hint plus one byte, so
// that data of the expected size is read without growing the buffer.
void TTextStream::Load() {
    FLoaded = true;
    FData = TTextArena::Acquire(std::min(FSizeHint, kMaxTextSize) + 1 + kTextPadding);
    const TReadResult read = ReadText(FSource, FData);
    FData.Forbid(read.Size + kTextPadding, FData.Capacity());
    FData.Data()[read.Size] = '\n';
    TTextScanner scanner(FData.Data(), [](std::string_view) {});
    // The data ends at a byte 0x1A, whatever came (or failed to come) after it.
    FEnd = scanner.Finish(read.Size);
    if (!scanner.Ended() && read.End != TReadEnd::Complete) {
        // Keep the lines that were whole before the error.
        FFailed = true;
        const void* lf = memrchr(FData.Data(), '\n', FEnd);
        FEnd = lf != nullptr
                   ? static_cast<std::size_t>(static_cast<const char*>(lf) - FData.Data()) + 1
                   : 0;
        FData.Data()[FEnd] = '\n';
    }
}

std::string_view TTextStream::NextLine() {
    if (!FLoaded) {
        Load();
    }
    if (FPos >= FEnd) {
        FEof = true;
        return {};
    }
    const TSplitLine line = SplitLine(FData.Data(), FEnd, FPos);
    // Like a C stream, the end indicator is set by the read that meets the end.
    FEof = line.Unended;
    return line.Text;
}

TTextArena TTextStream::TakeText() {
    FLoaded = true;
    FPos = FEnd = 0;
    FEof = true;
    return std::move(FData);
}

std::string ReadLine(TTextStream& stream, bool trim) {
    const std::string_view line = stream.NextLine();
    return std::string(trim ? Trim(line) : line);
}
