#include "uPhraseFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxLinkDepth = 40;
constexpr int kMaxNameAttempts = 100;

// Every entry followed by CR LF, nothing else.
std::string JoinLines(const std::vector<std::string>& entries) {
    std::size_t size = 0;
    for (const std::string& entry : entries) {
        size += entry.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& entry : entries) {
        text += entry;
        text += kLineEnd;
    }
    return text;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

TPhraseWriteProc PhraseWriteProc = WriteAllBytes;

// The file that writing through `path` would reach: symbolic links are followed,
// so saving through a link updates the file it points at, as an in-place write would.
std::string FinalTarget(std::string path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            return path;
        }
        link.resize(static_cast<std::size_t>(length));
        if (!link.empty() && link.front() == '/') {
            path = link;
        } else {
            const std::size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    return path;
}

// "dir/.name." for "dir/name": hidden beside the target, in the same filesystem.
std::string TemporaryPrefix(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + '.' + target.substr(nameStart) + '.';
}

// A new temporary file beside the target, removed again unless Commit() succeeds.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::string& target) {
        static unsigned serial = 0;
        const std::string prefix = TemporaryPrefix(target) + std::to_string(::getpid()) + '-';
        for (int attempt = 0; attempt < kMaxNameAttempts && FFd < 0; ++attempt) {
            FPath = prefix + std::to_string(serial++) + ".tmp";
            // 0666 lets the umask decide, as for any file the program creates.
            FFd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (FFd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (FFd < 0) {
            FPath.clear();
        }
    }
    ~TTemporaryFile() {
        if (FFd >= 0) {
            ::close(FFd);
        }
        if (!FPath.empty()) {
            ::unlink(FPath.c_str());
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }

    // Closes the descriptor; false when the data may not all have reached the file.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

    // Moves the file over `target`; afterwards it is no longer removed.
    bool Commit(const std::string& target) {
        if (::rename(FPath.c_str(), target.c_str()) != 0) {
            return false;
        }
        FPath.clear();
        return true;
    }

private:
    std::string FPath;
    int FFd = -1;
};

// Gives the new file the owner and mode of the one it replaces. A foreign owner
// can only be kept by root; anyone else keeps a file of their own, as a save by
// them always produced.
bool CopyAttributes(int fd, const struct stat& previous) {
    if (::fchown(fd, previous.st_uid, previous.st_gid) != 0) {
        // Not permitted for an ordinary user: the file simply stays theirs.
    }
    return ::fchmod(fd, previous.st_mode & kPermissionBits) == 0;
}

} // namespace

TPhraseWriteProc SetPhraseWriteProc(TPhraseWriteProc proc) {
    const TPhraseWriteProc previous = PhraseWriteProc;
    PhraseWriteProc = proc != nullptr ? proc : WriteAllBytes;
    return previous;
}

void SavePhraseFile(const std::string& path, const std::vector<std::string>& entries) {
    const std::string target = FinalTarget(path);
    struct stat previous {};
    const bool exists = ::stat(target.c_str(), &previous) == 0;
    if (!exists && errno != ENOENT) {
        throw EFCreateError(path);
    }
    if (exists) {
        // The kernel lets root write anything, so a read-only mark is honoured by its bits.
        const bool readOnly = (previous.st_mode & kAnyWrite) == 0;
        if (!S_ISREG(previous.st_mode) || readOnly ||
            ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            throw EFCreateError(path);
        }
    }

    const std::string text = JoinLines(entries);
    TTemporaryFile temporary(target);
    if (!temporary.IsOpen() || (exists && !CopyAttributes(temporary.Fd(), previous))) {
        throw EFCreateError(path);
    }
    if (!PhraseWriteProc(temporary.Fd(), text) || ::fsync(temporary.Fd()) != 0 ||
        !temporary.Close()) {
        throw EWriteError();
    }
    if (!temporary.Commit(target)) {
        throw EFCreateError(path);
    }
}
