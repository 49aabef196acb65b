#include "uPhraseFile.h"

#include "Ufileutils.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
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

TPhraseWriteProc PhraseWriteProc = WriteAll;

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

// "dir/" for "dir/name", "./" for a bare name: the folder the target lies in.
std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
}

// ".name." for "dir/name": how the target's temporaries are named, hidden.
std::string TemporaryNamePrefix(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    return '.' + target.substr(slash == std::string::npos ? 0 : slash + 1) + '.';
}

// "dir/.name." for "dir/name": beside the target, in the same filesystem.
std::string TemporaryPrefix(const std::string& target) {
    return FolderOf(target) + TemporaryNamePrefix(target);
}

// The process id in a temporary's name "<prefix><pid>-<serial>.tmp" (the prefix without
// its folder), or 0 when `name` is no temporary of that prefix.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() <= prefix.size() + kSuffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return 0;
    }
    const std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size() ||
        middle.find_first_not_of("0123456789-") != std::string_view::npos ||
        middle.find('-', dash + 1) != std::string_view::npos) {
        return 0;
    }
    long pid = 0;
    for (const char digit : middle.substr(0, dash)) {
        pid = pid * 10 + (digit - '0');
        if (pid > std::numeric_limits<pid_t>::max()) {
            return 0;
        }
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporaries that earlier saves of the target left when they were killed
// half-way: those of a process that no longer runs, and of this one (a save of this
// process that is not running now is over). A live process's may be a save in progress.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string prefix = TemporaryNamePrefix(target);
    DIR* const dir = ::opendir(FolderOf(target).c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, prefix);
        if (owner > 0 && (owner == ::getpid() || (::kill(owner, 0) != 0 && errno == ESRCH))) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// A new temporary file beside the target, removed again unless Commit() succeeds. Where the
// filesystem allows, it has no name until it is complete, so a save killed half-way leaves
// nothing behind; elsewhere it is named, and the next save removes it (see above).
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::string& target) : FPrefix(TemporaryPrefix(target)) {
        // 0666 lets the umask decide, as for any file the program creates.
        FFd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd >= 0) {
            return;
        }
        for (int attempt = 0; attempt < kMaxNameAttempts && FFd < 0; ++attempt) {
            FPath = NextName();
            FFd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (FFd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (FFd < 0) {
            FError = errno;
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
    // Why the file could not be made; 0 when it is open.
    int Error() const { return FError; }

    // Gives a file that has no name yet a temporary one; its data must be complete.
    bool Name() {
        if (!FPath.empty()) {
            return true;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(FFd);
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            const std::string path = NextName();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                FPath = path;
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        return false;
    }

    // Closes the descriptor; false when the data may not all have reached the file.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

    // Moves the named file over `target`; afterwards it is no longer removed.
    bool Commit(const std::string& target) {
        if (::rename(FPath.c_str(), target.c_str()) != 0) {
            return false;
        }
        FPath.clear();
        return true;
    }

private:
    std::string NextName() {
        static unsigned serial = 0;
        return FPrefix + std::to_string(::getpid()) + '-' + std::to_string(serial++) + ".tmp";
    }

    std::string FPrefix;
    std::string FPath;
    int FFd = -1;
    int FError = 0;
};

// Writes the text straight into the existing target, truncating it first: for a file the
// user may write in a folder where they may not create one, as the windowing library's
// save always did. The file keeps whatever was written when writing fails.
void WriteInPlace(const std::string& target, const std::string& path, std::string_view text) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        throw EFCreateError(path);
    }
    const bool written = PhraseWriteProc(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        throw EWriteError();
    }
}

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
    PhraseWriteProc = proc != nullptr ? proc : WriteAll;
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
    RemoveStaleTemporaries(target);
    TTemporaryFile temporary(target);
    if (!temporary.IsOpen()) {
        // Only a folder closed to this user sends the text in place; on a full disk
        // the old file must stay as it is.
        const int error = temporary.Error();
        if (exists && (error == EACCES || error == EPERM)) {
            WriteInPlace(target, path, text);
            return;
        }
        throw EFCreateError(path);
    }
    if (exists && !CopyAttributes(temporary.Fd(), previous)) {
        throw EFCreateError(path);
    }
    if (!PhraseWriteProc(temporary.Fd(), text) || ::fsync(temporary.Fd()) != 0) {
        throw EWriteError();
    }
    if (!temporary.Name()) {
        throw EFCreateError(path);
    }
    if (!temporary.Close()) {
        throw EWriteError();
    }
    if (!temporary.Commit(target)) {
        throw EFCreateError(path);
    }
}
