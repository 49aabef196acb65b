#include "Ufileutils.h"

#include "Uconvert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t ReadSize = 64 * 1024;

// Drops the CRs of line in place; returns the shortened line.
std::string_view DropCr(char* line, std::size_t length) {
    char* out = line;
    const char* in = line;
    const char* end = line + length;
    while (in < end) {
        const auto* cr =
            static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
        const char* stop = cr != nullptr ? cr : end;
        std::memmove(out, in, static_cast<std::size_t>(stop - in));
        out += stop - in;
        in = cr != nullptr ? cr + 1 : end;
    }
    return std::string_view(line, static_cast<std::size_t>(out - line));
}

// True when every CR of [data, data + size) is directly followed by an LF or
// is the last byte: then a line holds at most one CR, right at its end.
bool EveryCrBeforeLf(const char* data, std::size_t size) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 17 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
        if (_mm_movemask_epi8(lone) != 0) {
            return false;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] != '\n') {
            return false;
        }
    }
    return true;
}

} // namespace

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

TFileSource::TFileSource(const std::string& path, bool readOnly)
    : FHandle(::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK)) {
}

TFileSource::~TFileSource() {
    if (FHandle >= 0) {
        ::close(FHandle);
    }
}

std::size_t TFileSource::SizeHint() const {
    struct stat info {};
    if (FHandle < 0 || ::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        return 0;
    }
    return static_cast<std::size_t>(info.st_size);
}

std::ptrdiff_t TFileSource::Read(char* buffer, std::size_t size) {
    if (FHandle < 0) {
        return -1;
    }
    for (;;) {
        const ssize_t count = ::read(FHandle, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count < 0 ? -1 : count;
        }
    }
}

TTextStream::TTextStream(TByteSource& source, std::size_t sizeHint)
    : FSource(source), FSizeHint(sizeHint) {
}

// Reads the whole data into one buffer: sized from the hint plus one byte, so
// that a file of the expected size is read without growing the buffer.
void TTextStream::Load() {
    FLoaded = true;
    std::size_t capacity = FSizeHint + 1;
    FData = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        if (FEnd == capacity) {
            const std::size_t grown = capacity + std::max(capacity, ReadSize);
            auto bigger = std::make_unique_for_overwrite<char[]>(grown);
            std::memcpy(bigger.get(), FData.get(), FEnd);
            FData = std::move(bigger);
            capacity = grown;
        }
        const std::ptrdiff_t count = FSource.Read(FData.get() + FEnd, capacity - FEnd);
        if (count < 0) {
            // Keep the lines that were whole before the error.
            FFailed = true;
            const void* lf = memrchr(FData.get(), '\n', FEnd);
            FEnd = lf != nullptr
                       ? static_cast<std::size_t>(static_cast<const char*>(lf) - FData.get()) + 1
                       : 0;
            break;
        }
        if (count == 0) {
            break;
        }
        const char* fresh = FData.get() + FEnd;
        FEnd += static_cast<std::size_t>(count);
        if (const void* eof = std::memchr(fresh, 0x1A, static_cast<std::size_t>(count))) {
            FEnd = static_cast<std::size_t>(static_cast<const char*>(eof) - FData.get());
            break;
        }
    }
    FCrOnlyBeforeLf = EveryCrBeforeLf(FData.get(), FEnd);
}

std::string_view TTextStream::NextLine() {
    if (!FLoaded) {
        Load();
    }
    if (FPos >= FEnd) {
        FEof = true;
        return {};
    }
    char* begin = FData.get() + FPos;
    const std::size_t available = FEnd - FPos;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - begin) : available;
    FPos += lf != nullptr ? length + 1 : length;
    if (FPos >= FEnd) {
        // Like a C stream, the end indicator is set by the read that meets the end.
        FEof = lf == nullptr;
    }
    if (!FCrOnlyBeforeLf) {
        return DropCr(begin, length);
    }
    std::string_view line(begin, length);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::unique_ptr<char[]> TTextStream::TakeText() {
    FLoaded = true;
    FPos = FEnd = 0;
    FEof = true;
    return std::move(FData);
}

std::string ReadLine(TTextStream& stream, bool trim) {
    const std::string_view line = stream.NextLine();
    return std::string(trim ? Trim(line) : line);
}
