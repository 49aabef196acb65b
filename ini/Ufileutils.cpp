#include "Ufileutils.h"

#include "Uconvert.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Drops the CRs of text while appending it to out.
void AppendWithoutCr(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t cr = text.find('\r');
        out.append(text.substr(0, cr));
        if (cr == std::string_view::npos) {
            break;
        }
        text.remove_prefix(cr + 1);
    }
}

// True when every CR of [data, data + size) but one in the last byte is
// directly followed by an LF.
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

TTextStream::TTextStream(TByteSource& source)
    : FSource(source), FBlock(std::make_unique_for_overwrite<char[]>(BlockSize)) {
}

bool TTextStream::Refill() {
    FPos = 0;
    FEnd = 0;
    if (FSourceDone) {
        return false;
    }
    const std::ptrdiff_t count = FSource.Read(FBlock.get(), BlockSize);
    if (count <= 0) {
        FSourceDone = true;
        FFailed = count < 0;
        return false;
    }
    FEnd = static_cast<std::size_t>(count);
    if (const void* eof = std::memchr(FBlock.get(), 0x1A, FEnd)) {
        FEnd = static_cast<std::size_t>(static_cast<const char*>(eof) - FBlock.get());
        FSourceDone = true;
    }
    FCrOnlyBeforeLf = EveryCrBeforeLf(FBlock.get(), FEnd);
    return FEnd > 0;
}

std::string_view TTextStream::NextLine() {
    FLine.clear();
    bool assembling = false;
    for (;;) {
        if (FPos == FEnd && !Refill()) {
            FEof = true;
            if (FFailed) {
                FLine.clear();
            }
            return FLine;
        }
        const char* begin = FBlock.get() + FPos;
        const std::size_t available = FEnd - FPos;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - begin) : available;
        FPos += lf != nullptr ? length + 1 : length;
        std::string_view piece(begin, length);
        if (lf != nullptr && !assembling && FCrOnlyBeforeLf) {
            // The common case: a whole line inside the block, at most a CR before its LF.
            if (piece.ends_with('\r')) {
                piece.remove_suffix(1);
            }
            return piece;
        }
        AppendWithoutCr(FLine, piece);
        assembling = true;
        if (lf != nullptr) {
            return FLine;
        }
    }
}

std::string ReadLine(TTextStream& stream, bool trim) {
    const std::string_view line = stream.NextLine();
    return std::string(trim ? Trim(line) : line);
}
