#include "uPhraseFile.h"

#include "Ufileutils.h"
#include "uBaseLocation.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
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

// "dir/" for "dir/name", "./" for a bare name: the folder the target lies in.
std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
}

// Whether the kernel, with fs.protected_symlinks on, lets this user follow the link at
// `path` (`link` its own lstat): anywhere but in a sticky folder that anyone may write,
// and there a link of this user or of the folder's owner. Whatever the machine's
// setting, a save never follows a link the kernel would refuse where it is set.
bool MayFollow(const std::string& path, const struct stat& link) {
    if (link.st_uid == ::geteuid()) {
        return true;
    }
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0) {
        return false;
    }
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & kShared) != kShared || link.st_uid == folder.st_uid;
}

// The file that writing through `path` would reach: symbolic links are followed as
// the kernel follows them, so saving through a link updates the file it points at, as
// an in-place write would. Nothing for a link the kernel would not follow.
std::optional<std::string> FinalTarget(std::string path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        if (!MayFollow(path, info)) {
            return std::nullopt;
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

// Whether a rename may put a new file in place of `target` (`file` its stat): in a
// sticky folder only the file's owner, the folder's owner and root may.
bool MayReplace(const std::string& target, const struct stat& file) {
    const uid_t user = ::geteuid();
    if (user == 0 || file.st_uid == user) {
        return true;
    }
    struct stat folder {};
    return ::stat(FolderOf(target).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0 ||
           folder.st_uid == user;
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

// A file descriptor, closed when it goes out of scope.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    ~TFileDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    // Closes it now; false when the data may not all have reached the file.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

// $XDG_STATE_HOME/kvirlan, by default ~/.local/state/kvirlan; a relative folder counts as
// none, as the XDG rules say. Empty when there is neither.
std::string StateFolder() {
    const char* const state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + '/' + kDataFolder;
    }
    const char* const home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/" + kDataFolder;
    }
    return {};
}

// Makes the folder and those above it that are missing, private to the user as the XDG
// rules ask of the state folder; true when it is there.
bool MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "name-20261217-140501.txt" for "dir/name.txt": the target's name and the local time.
std::string CopyName(const std::string& target, int attempt) {
    const std::string name = target.substr(target.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    const bool extension = dot != std::string::npos && dot > 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    }
    return name.substr(0, extension ? dot : name.size()) + stamp +
           (attempt > 0 ? '-' + std::to_string(attempt + 1) : std::string()) +
           (extension ? name.substr(dot) : std::string());
}

// Writes `bytes`, synced, to a new file in the state folder named after the target, and
// gives its path. Throws EFCreateError naming what it could not make (`path` when the
// user has no state folder).
std::string KeepCopy(const std::string& target, const std::string& path, std::string_view bytes) {
    const std::string folder = StateFolder();
    if (folder.empty()) {
        throw EFCreateError(path);
    }
    if (!MakeFolders(folder)) {
        throw EFCreateError(folder);
    }
    std::string copy;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxNameAttempts && fd < 0; ++attempt) {
        copy = folder + '/' + CopyName(target, attempt);
        fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw EFCreateError(copy);
    }
    // Not the replaceable step: that one writes the list, and the copy must be whole
    // before the list is touched.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(copy.c_str());
        throw EFCreateError(copy);
    }
    return copy;
}

void RemoveCopy(const std::string& copy) {
    if (!copy.empty()) {
        ::unlink(copy.c_str());
    }
}

// All `size` bytes of the open file from its start; false when they cannot be read.
bool ReadWhole(int fd, off_t size, std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Writes `old` back over the start of the file and cuts it there, synced.
bool PutBack(int fd, std::string_view old) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && (old.empty() || PhraseWriteProc(fd, old)) &&
           ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}

// Writes the text into the existing target itself: for a file the user may write but
// not replace. Its previous content is kept in a copy first, the room for the new text
// is taken before the first byte is overwritten (so a full disk refuses it up front),
// and a failure writes the previous content back; the copy goes once the file holds one
// of the two whole. A file the user cannot read is written only when it is empty, as
// its content could not be kept.
void WriteInPlace(const std::string& target, const std::string& path, std::string_view text) {
    int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    TFileDescriptor file(fd);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw EFCreateError(path);
    }
    std::string old;
    if (info.st_size > 0 && !ReadWhole(fd, info.st_size, old)) {
        throw EFCreateError(path);
    }
    const std::string copy = old.empty() ? std::string() : KeepCopy(target, path, old);
    const auto oldSize = static_cast<off_t>(old.size());
    const auto newSize = static_cast<off_t>(text.size());
    if (newSize > oldSize && ::posix_fallocate(fd, 0, newSize) != 0) {
        // Whatever the reservation added past the old end goes again.
        if (::ftruncate(fd, oldSize) != 0) {
            throw EWriteError(copy);
        }
        RemoveCopy(copy);
        throw EWriteError();
    }
    if (!PhraseWriteProc(fd, text) || ::ftruncate(fd, newSize) != 0 || ::fsync(fd) != 0) {
        if (!PutBack(fd, old)) {
            throw EWriteError(copy);
        }
        RemoveCopy(copy);
        throw EWriteError();
    }
    if (!file.Close()) {
        throw EWriteError(copy);
    }
    RemoveCopy(copy);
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
    const std::optional<std::string> followed = FinalTarget(path);
    if (!followed) {
        throw EFCreateError(path);
    }
    const std::string& target = *followed;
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
    if (exists && !MayReplace(target, previous)) {
        WriteInPlace(target, path, text);
        return;
    }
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
