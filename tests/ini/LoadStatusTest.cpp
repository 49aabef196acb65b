// What the store reads and what it refuses: only regular files up to the size
// cap are read; everything else gives an empty store whose LoadFailure tells
// why, as data for each front end to word.

#include "ChildProcess.h"
#include "ErrorRecorder.h"
#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each row gives the status OpenStore should record and the reason LoadReason should derive from
// that failure.
struct TStatusCase {
    // The instantiation's name generator also uses this as the test name, so it may hold only
    // letters, digits and underscores.
    std::string Name;
    // Makes the path to load in dir; empty when the machine cannot make it.
    std::function<std::string(const TTempDir& dir)> Make;
    TLoadStatus Status;
    TLoadReason Reason;
};

// Lets gtest print a row by its name instead of dumping the bytes of the std::function.
void PrintTo(const TStatusCase& c, std::ostream* out) {
    *out << c.Name;
}

// A failed mkfifo gives an empty path, which makes the row skip rather than fail.
std::string MakeFifo(const TTempDir& dir) {
    const std::string path = dir.File("fifo.kvl");
    return ::mkfifo(path.c_str(), 0644) == 0 ? path : std::string();
}

// The link name is always link.kvl. The error_code overload turns a failed create into an empty
// path instead of throwing, and the target need not exist, which the dangling-link row uses.
std::string Link(const TTempDir& dir, const std::string& target) {
    const std::string path = dir.File("link.kvl");
    std::error_code error;
    std::filesystem::create_symlink(target, path, error);
    return error ? std::string() : path;
}

// A sparse file one byte over the cap: refused by its size, never read.
std::string MakeOversized(const TTempDir& dir) {
    const std::string path = dir.Write("huge.kvl", "[A]\nx=1\n");
    // truncate stretches the file to kMaxTextSize + 1 without writing data, so the size alone has
    // to trigger the refusal.
    return ::truncate(path.c_str(), static_cast<off_t>(kMaxTextSize + 1)) == 0 ? path
                                                                               : std::string();
}

class LoadStatusTest : public testing::TestWithParam<TStatusCase> {};

// For any refused status the store holds no sections, and reads fall back to the caller's default.
TEST_P(LoadStatusTest, RefusesAllButRegularFilesWithinTheCapAndTellsWhy) {
    const TStatusCase& c = GetParam();
    const TTempDir dir;
    const std::string path = c.Make(dir);
    if (path.empty()) {
        GTEST_SKIP() << "this machine cannot make the file for " << c.Name;
    }
    TCoolIni ini = OpenStore(path);
    EXPECT_EQ(ini.LoadStatus(), c.Status);
    EXPECT_EQ(ini.LoadFailure().Status, c.Status);
    // FileName is the path as passed, so for a link it is the link itself, not its target.
    EXPECT_EQ(ini.LoadFailure().FileName, path);
    EXPECT_EQ(LoadReason(ini.LoadFailure()), c.Reason);
    if (c.Status != TLoadStatus::Loaded) {
        EXPECT_EQ(ini.SectionCount(), 0);
        EXPECT_EQ(ini.ReadString("A", "x", "-"), "-");
    }
}

// Links are followed: a link loads or is refused just like its target, and a dangling link counts
// as Missing. A path that runs through a regular file as if it were a folder is NoSuchFile, while
// the directory itself gives IsFolder.
INSTANTIATE_TEST_SUITE_P(
    IniFiles, LoadStatusTest,
    testing::Values(
        TStatusCase{"RegularFile", [](const TTempDir& d) { return d.Write("b.kvl", "[A]\nx=1"); },
                    TLoadStatus::Loaded, TLoadReason::None},
        TStatusCase{"LinkToRegularFile",
                    [](const TTempDir& d) { return Link(d, d.Write("b.kvl", "[A]\nx=1")); },
                    TLoadStatus::Loaded, TLoadReason::None},
        TStatusCase{"EmptyFile", [](const TTempDir& d) { return d.Write("b.kvl", ""); },
                    TLoadStatus::Loaded, TLoadReason::None},
        TStatusCase{"Missing", [](const TTempDir& d) { return d.File("missing.kvl"); },
                    TLoadStatus::Missing, TLoadReason::NoSuchFile},
        TStatusCase{"DanglingLink", [](const TTempDir& d) { return Link(d, d.File("nothing")); },
                    TLoadStatus::Missing, TLoadReason::NoSuchFile},
        TStatusCase{"PathThroughAFile",
                    [](const TTempDir& d) { return d.Write("b.kvl", "") + "/base.kvl"; },
                    TLoadStatus::Missing, TLoadReason::NoSuchFile},
        TStatusCase{"Directory", [](const TTempDir& d) { return d.Path().string(); },
                    TLoadStatus::Missing, TLoadReason::IsFolder},
        TStatusCase{"Fifo", MakeFifo, TLoadStatus::NotRegular, TLoadReason::NotRegular},
        TStatusCase{"LinkToFifo",
                    [](const TTempDir& d) {
                        const std::string fifo = MakeFifo(d);
                        // An empty fifo path is passed on unchanged so that the row skips.
                        return fifo.empty() ? fifo : Link(d, fifo);
                    },
                    TLoadStatus::NotRegular, TLoadReason::NotRegular},
        TStatusCase{"CharacterDevice", [](const TTempDir&) { return std::string("/dev/null"); },
                    TLoadStatus::NotRegular, TLoadReason::NotRegular},
        TStatusCase{"LinkToEndlessDevice", [](const TTempDir& d) { return Link(d, "/dev/zero"); },
                    TLoadStatus::NotRegular, TLoadReason::NotRegular},
        TStatusCase{"LargerThanTheCap", MakeOversized, TLoadStatus::TooLarge,
                    TLoadReason::TooLarge},
        // Reading fails at once: nothing is mapped at address 0.
        TStatusCase{"ReadError",
                    [](const TTempDir&) {
                        // The file opens, so the failure comes from the read and shows as
                        // ReadFailed with InputOutput. Where the file is absent, the empty path
                        // skips the row.
                        return FileExists("/proc/self/mem") ? std::string("/proc/self/mem")
                                                            : std::string();
                    },
                    TLoadStatus::ReadFailed, TLoadReason::InputOutput}),
    [](const testing::TestParamInfo<TStatusCase>& info) { return info.param.Name; });

// The reason depends on the status as well as errno: EACCES is NoFolderAccess under Missing but
// NoPermission under OpenFailed. An errno with no specific reason falls back to the status's
// general one, as EROFS does to OpenFailed and EINVAL to ReadFailed.
TEST(LoadStatus, EveryStatusAndErrorHasItsReason) {
    struct TCase {
        TLoadStatus Status;
        int Error;
        TLoadReason Reason;
    };
    const TCase cases[] = {
        {TLoadStatus::Loaded, 0, TLoadReason::None},
        {TLoadStatus::Missing, ENOENT, TLoadReason::NoSuchFile},
        {TLoadStatus::Missing, ENOTDIR, TLoadReason::NoSuchFile},
        {TLoadStatus::Missing, EISDIR, TLoadReason::IsFolder},
        {TLoadStatus::Missing, EACCES, TLoadReason::NoFolderAccess},
        {TLoadStatus::Missing, ELOOP, TLoadReason::TooManyLinks},
        {TLoadStatus::Missing, ENAMETOOLONG, TLoadReason::NameTooLong},
        {TLoadStatus::NotRegular, 0, TLoadReason::NotRegular},
        {TLoadStatus::TooLarge, 0, TLoadReason::TooLarge},
        {TLoadStatus::OpenFailed, EACCES, TLoadReason::NoPermission},
        {TLoadStatus::OpenFailed, EPERM, TLoadReason::NoPermission},
        {TLoadStatus::ReadFailed, EIO, TLoadReason::InputOutput},
        {TLoadStatus::OpenFailed, EMFILE, TLoadReason::TooManyFiles},
        {TLoadStatus::OpenFailed, ENOMEM, TLoadReason::NoMemory},
        {TLoadStatus::OpenFailed, ETXTBSY, TLoadReason::Busy},
        {TLoadStatus::OpenFailed, EROFS, TLoadReason::OpenFailed},
        {TLoadStatus::ReadFailed, EINVAL, TLoadReason::ReadFailed},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LoadReason({c.Status, c.Error, "/home/u/base.kvl"}), c.Reason)
            << "status " << static_cast<int>(c.Status) << ", errno " << c.Error;
    }
}

TEST(LoadStatus, AFileWithoutReadPermissionIsNamedSo) {
    const TTempDir dir;
    // The folder is made searchable so that only the file's own mode 0000 can block the open.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.Write("base.kvl", "[A]\nx=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    try {
        // The check runs through RunAsOrdinaryUser, and each failed expectation comes back as a
        // finding string rather than as a gtest failure.
        const TFindings findings = RunAsOrdinaryUser([&] {
            // A raw open probes first: if this user can still read the file, the case cannot be
            // staged, and TCannotStage turns the test into a skip.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                throw TCannotStage("this user can read a file of mode 0000");
            }
            TCheck check;
            const TCoolIni ini = OpenStore(path);
            check.Expect(ini.LoadStatus() == TLoadStatus::OpenFailed,
                         "the status is not OpenFailed");
            check.Expect(ini.SectionCount() == 0, "the store holds sections");
            check.Expect(ini.LoadError() == EACCES, "the error is not EACCES");
            check.Expect(LoadReason(ini.LoadFailure()) == TLoadReason::NoPermission,
                         "the reason is not NoPermission");
            return check.Findings();
        });
        // Each finding becomes its own non-fatal failure here.
        for (const std::string& finding : findings) {
            ADD_FAILURE() << finding;
        }
    } catch (const TCannotStage& e) {
        GTEST_SKIP() << e.what();
    }
}

// With ShowErrors, each refused file reports exactly one failure, equal to the store's
// LoadFailure, and a missing file reports nothing. Clearing the recorder before each open keeps
// one path's report from counting for the next, and paths this machine could not make are skipped.
TEST(LoadStatus, ShowErrorsReportsRefusedFilesButNotMissingOnes) {
    TErrorRecorder errors;
    const TTempDir dir;
    const std::string fifo = MakeFifo(dir);
    const std::string oversized = MakeOversized(dir);
    for (const std::string& path : {fifo, oversized, std::string("/dev/null")}) {
        if (path.empty()) {
            continue;
        }
        errors.Clear();
        TCoolIni ini = OpenStore(path, {.ShowErrors = true});
        EXPECT_EQ(errors.Shown(), std::vector<TLoadFailure>{ini.LoadFailure()}) << path;
        EXPECT_NE(ini.LoadStatus(), TLoadStatus::Loaded) << path;
    }
    errors.Clear();
    TCoolIni missing = OpenStore(dir.File("missing.kvl"), {.ShowErrors = true});
    EXPECT_TRUE(errors.Shown().empty());
}

// Endless data, as from a file that keeps growing while it is read.
class TEndlessSource final : public TByteSource {
public:
    // Each call fills the whole buffer, ends it with LF so the text splits into lines, and never
    // signals the end of data. FTotal counts every byte handed out.
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
        std::memset(buffer, 'x', size);
        if (size > 0) {
            buffer[size - 1] = '\n';
        }
        FTotal += size;
        return static_cast<std::ptrdiff_t>(size);
    }
    std::size_t FTotal = 0;
};

// ReadText has to stop on its own: it takes exactly kMaxTextSize + 1 bytes, one past the cap,
// which is enough to report TooLarge. The arena starts at 1024 bytes and may grow to at most the
// cap plus 4 MiB.
TEST(LoadStatus, ReadingStopsAtTheCapWhateverTheSourceGives) {
    TEndlessSource source;
    TTextArena arena = TTextArena::Acquire(1024);
    const TReadResult read = ReadText(source, arena);
    EXPECT_EQ(read.End, TReadEnd::TooLarge);
    EXPECT_EQ(read.Size, kMaxTextSize + 1);
    EXPECT_EQ(source.FTotal, kMaxTextSize + 1);
    EXPECT_LE(arena.Capacity(), kMaxTextSize + 4 * 1024 * 1024); // pages round it up
    // The arena is replaced by an empty one before ReleaseSpare, so it no longer holds its buffer
    // when spares are released.
    arena = TTextArena();
    TTextArena::ReleaseSpare();

    // A text stream over the same keeps the whole lines before the cap.
    TEndlessSource again;
    // The stream still yields a nonempty first line from the endless source, then reports Failed.
    // TakeText's result is discarded.
    TTextStream stream(again);
    EXPECT_FALSE(stream.NextLine().empty());
    EXPECT_TRUE(stream.Failed());
    (void)stream.TakeText();
    TTextArena::ReleaseSpare();
}

TEST(LoadStatus, AFileLongerThanItsSizeSaysIsReadWhole) {
    // Files of /proc state the size 0 and hold more: the load must read on
    // past what fstat said, as it does for a file that grows while read.
    const std::string path = "/proc/self/status";
    // The first line as std::ifstream reads it is the expected first line, and a file that gives
    // no line skips the test.
    std::ifstream file(path);
    std::string firstLine;
    if (!std::getline(file, firstLine)) {
        GTEST_SKIP() << "no " << path;
    }
    const TCoolIni ini = OpenStore(path);
    ASSERT_EQ(ini.LoadStatus(), TLoadStatus::Loaded);
    TCoolIni::TLineWalker walker = ini.WalkLines();
    TCoolIni::TLine line;
    ASSERT_TRUE(walker.Next(line));
    EXPECT_EQ(line.Text, firstLine);
    int lines = 1;
    while (walker.Next(line)) {
        ++lines;
    }
    // More than ten lines shows the load read on past the size that fstat reported.
    EXPECT_GT(lines, 10);
}

} // namespace
