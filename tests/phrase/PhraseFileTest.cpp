/*
 * Tests SavePhraseFile, which writes a list of entries to a path, each followed by CR LF. When the
 * folder lets the user replace the file, the old file is replaced whole. When the folder is closed
 * to the user but the file is writable, the file is written in place, and the old list is copied
 * to the kvirlan folder under XDG_STATE_HOME. The fixture gives each test a fresh folder and state
 * home. Hooks set through SetPhraseWriteProc make writes fail or kill the process part-way, and
 * the tests then check that the old content survives and nothing is left over. Checks that need
 * another user run through RunAsOrdinaryUser, and the test is skipped with TCannotStage's reason
 * when that cannot be staged.
 */
#include "uPhraseFile.h"

#include "ChildProcess.h"
#include "PhraseTestUtil.h"
#include "ScopedEnv.h"
#include "ScopedProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The content tests put in place before a save, to tell afterwards whether the file was left
// untouched or put back; written twice, it makes a longer file whose tail would show if a save
// only overwrote the start.
const std::string kOldContent = "old phrase one\r\nold phrase two\r\n";

// Members are set up in declaration order: FTarget needs FDir, FStateHome needs FState, and the
// environment variable is set last. All of them live exactly as long as one test.
class PhraseFileTest : public ::testing::Test {
protected:
    // Everything in the test directory, so leftovers of a failed save show up.
    std::vector<std::string> Listing() const {
        // Sorted, so a comparison with an expected listing does not depend on the order the
        // directory happens to return.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FDir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    mode_t Mode(const std::string& path) const {
        // Zeroed first, so a failed lstat yields mode 0 after its failure is recorded; lstat
        // reports a symlink's own mode, not that of the file it names.
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode;
    }

    // The copies of replaced lists in the user's state folder: name and content.
    std::vector<std::pair<std::string, std::string>> Copies() const {
        std::vector<std::pair<std::string, std::string>> copies;
        // When no save has made the folder, there are no copies and the result is empty.
        const fs::path folder = FStateHome / "kvirlan";
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                copies.emplace_back(entry.path().string(), ReadBytes(entry.path().string()));
            }
        }
        return copies;
    }

    // A folder the user cannot create files in, holding a list file anyone may write, so
    // that a save goes in place; as root, the test's folder is opened to the others.
    std::string ClosedFolderTarget(const std::string& content) const {
        // The ordinary user the checks switch to needs search permission on the test folder to
        // reach anything inside it.
        EXPECT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
        const fs::path closed = FDir.Path() / "closed";
        fs::create_directory(closed);
        const std::string target = (closed / "Narabotannoe.txt").string();
        WriteBytes(target, content);
        // The file is made writable to everyone while its folder is still open; mode 0555 comes
        // last, so the folder forbids new entries but the file itself can still be written.
        EXPECT_EQ(::chmod(target.c_str(), 0666), 0);
        EXPECT_EQ(::chmod(closed.c_str(), 0555), 0);
        return target;
    }

    TTempDir FDir;
    // The file name most tests save to, inside the test's own folder, so Listing sees anything a
    // save leaves next to it.
    const std::string FTarget = FDir.File("Narabotannoe.txt");
    const std::vector<std::string> FEntries = {kPrivet + " " + kMir, "", "abc"};
    const std::string FNewContent = kPrivet + " " + kMir + "\r\n\r\nabc\r\n";
    // Any user's state folder: the ordinary user of the tests keeps copies there too.
    TTempDir FState;
    // Runs during construction, right after FState exists, so the ordinary user of the checks can
    // create the state folder inside it.
    const bool FStateOpen = ::chmod(FState.Path().c_str(), 0777) == 0;
    // Not created here: a save that needs to keep a copy must make the folder itself.
    const fs::path FStateHome = FState.Path() / "state";
    const TScopedEnv FStateVariable{"XDG_STATE_HOME", FStateHome.string()};
};

// Makes every write fail at once: the list's, and the old one's put back.
bool FailEveryWrite(int /*fd*/, std::string_view /*bytes*/) {
    // A false result is how a write hook reports failure; nothing reaches the file.
    return false;
}

// A failure of the text's writing, after some of it has reached the file.
bool WriteHalfThenFail(int fd, std::string_view bytes) {
    // Leaves a truncated prefix of the new text in the file, which the save must not leave in
    // place of the old list.
    const std::size_t half = bytes.size() / 2;
    EXPECT_EQ(::write(fd, bytes.data(), half), static_cast<ssize_t>(half));
    return false;
}

// A process killed in the middle of writing, as by a power loss or kill -9.
bool WriteHalfThenDie(int fd, std::string_view bytes) {
    (void)!::write(fd, bytes.data(), bytes.size() / 2);
    ::kill(::getpid(), SIGKILL);
    // Never reached after SIGKILL; it only gives the hook its signature.
    return false;
}

// Lowers the largest file the process may write, so the kernel itself refuses
// the write part-way, as on a full disk; restored on scope exit.
class TFileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered, so a write past the limit fails, with EFBIG
    // under POSIX, instead of killing the test. Active stays false when setrlimit refuses, and the
    // test then skips.
    explicit TFileSizeLimit(rlim_t bytes) {
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit lowered = FSaved;
        lowered.rlim_cur = bytes;
        FActive = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit is restored before the signal's old action, so the default SIGXFSZ action is never
    // in force while the limit is still low.
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSignal);
    }
    // A copy would restore the limit and the handler twice.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FSignal)(int) = nullptr;
    bool FActive = false;
};

// Makes the first write fail half-way, and lets the next ones through.
bool failedOnce = false;
// The first call writes half and returns false, so the new list's write fails; each later call
// writes everything and returns true only if the whole write went through. With bytes of 10, the
// first call writes 5 and fails. Tests reset failedOnce before installing it.
bool WriteHalfThenFailOnce(int fd, std::string_view bytes) {
    const std::size_t count = failedOnce ? bytes.size() : bytes.size() / 2;
    const bool whole = ::write(fd, bytes.data(), count) == static_cast<ssize_t>(count);
    const bool fail = !failedOnce;
    failedOnce = true;
    return whole && !fail;
}

// Gives a file to another user; only root can, so elsewhere the test cannot be staged.
void GiveTo(const fs::path& path, uid_t user) {
    // lchown changes a symlink itself, not the file it names; for anyone but root it fails and the
    // test is skipped rather than failed.
    if (::lchown(path.c_str(), user, user) != 0) {
        throw TCannotStage("cannot give a file to another user here");
    }
}

// Runs checks as the ordinary user and adds their findings as failures; why not, when they
// cannot be staged here.
std::optional<std::string> ChecksAsOrdinaryUser(const std::function<TFindings()>& checks) {
    // Each finding returned by the checks becomes a failure here; TCannotStage turns into its
    // message, which the caller passes to GTEST_SKIP.
    try {
        for (const std::string& finding : RunAsOrdinaryUser(checks)) {
            ADD_FAILURE() << finding;
        }
        return std::nullopt;
    } catch (const TCannotStage& e) {
        return e.what();
    }
}

} // namespace

// An empty list gives an empty file, a single empty entry only CR LF, and no line gets any byte
// besides its CR LF. The listing shows that no temporary outlived the save.
TEST_F(PhraseFileTest, WritesEachEntryWithCrLfAndNothingElse) {
    struct TCase {
        std::vector<std::string> Entries;
        std::string Bytes;
    };
    const std::vector<TCase> cases = {
        {{}, ""},
        {{""}, "\r\n"},
        {{kPrivet, "", "a b"}, kPrivet + "\r\n\r\na b\r\n"},
        {{kYozhik}, kYozhik + "\r\n"},
    };
    for (const TCase& c : cases) {
        // A longer previous file must be replaced, never extended.
        WriteBytes(FTarget, kOldContent + kOldContent);
        SavePhraseFile(FTarget, c.Entries);
        EXPECT_EQ(ReadBytes(FTarget), c.Bytes);
        EXPECT_EQ(Listing(), std::vector<std::string>{"Narabotannoe.txt"});
    }
}

TEST_F(PhraseFileTest, NewFileTakesTheUmaskAndOldFileKeepsItsMode) {
    // With umask 022 a new file gets 0666 & ~022 = 0644. The second save must keep the file's own
    // 0620 instead of taking the umask again.
    const mode_t mask = ::umask(022);
    SavePhraseFile(FTarget, FEntries);
    EXPECT_EQ(Mode(FTarget) & 07777, 0644u);

    EXPECT_EQ(::chmod(FTarget.c_str(), 0620), 0);
    SavePhraseFile(FTarget, {"again"});
    EXPECT_EQ(Mode(FTarget) & 07777, 0620u);
    EXPECT_EQ(ReadBytes(FTarget), "again\r\n");
    ::umask(mask);
}

// The link is relative, so it resolves within the test folder. The save writes real.txt and leaves
// the link a link.
TEST_F(PhraseFileTest, SavingThroughASymlinkUpdatesTheFileItNames) {
    const std::string real = FDir.File("real.txt");
    WriteBytes(real, kOldContent);
    fs::create_symlink("real.txt", FTarget);
    SavePhraseFile(FTarget, FEntries);
    EXPECT_TRUE(fs::is_symlink(FTarget));
    EXPECT_EQ(ReadBytes(real), kPrivet + " " + kMir + "\r\n\r\nabc\r\n");
}

// The tests may run as root, which could open the file despite its mode. The save still refuses
// it, and the file keeps its content and mode with no temporary left beside it.
TEST_F(PhraseFileTest, ReadOnlyTargetIsRefusedEvenForRoot) {
    WriteBytes(FTarget, kOldContent);
    ASSERT_EQ(::chmod(FTarget.c_str(), 0444), 0);
    try {
        SavePhraseFile(FTarget, FEntries);
        FAIL() << "saved over a read-only file";
    } catch (const EFCreateError& error) {
        EXPECT_STREQ(error.what(), ("Cannot create file " + FTarget).c_str());
    }
    EXPECT_EQ(ReadBytes(FTarget), kOldContent);
    EXPECT_EQ(Mode(FTarget) & 07777, 0444u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Narabotannoe.txt"});
}

// Three ways to fail: a missing parent folder, a target that is a directory, and a parent that is
// a plain file. Each error names the path exactly as given.
TEST_F(PhraseFileTest, UncreatableTargetsReportTheFullPath) {
    fs::create_directory(FDir.File("a directory"));
    WriteBytes(FDir.File("plain file"), "x");
    for (const std::string& path : {FDir.File("missing/Narabotannoe.txt"), FDir.File("a directory"),
                                    FDir.File("plain file/Narabotannoe.txt")}) {
        try {
            SavePhraseFile(path, FEntries);
            ADD_FAILURE() << "saved to " << path;
        } catch (const EFCreateError& error) {
            EXPECT_STREQ(error.what(), ("Cannot create file " + path).c_str());
        }
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a directory", "plain file"}));
}

TEST_F(PhraseFileTest, WriteFailingPartWayKeepsTheOldFile) {
    WriteBytes(FTarget, kOldContent);
    try {
        // Declared inside the try, so the hook is removed when the throw leaves the block, before
        // the checks that read the file.
        const TScopedProc failing(SetPhraseWriteProc, &WriteHalfThenFail);
        SavePhraseFile(FTarget, FEntries);
        FAIL() << "a failed write reported success";
    } catch (const EWriteError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_EQ(ReadBytes(FTarget), kOldContent);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Narabotannoe.txt"});
}

TEST_F(PhraseFileTest, FileSystemRefusingMoreBytesKeepsTheOldFile) {
    WriteBytes(FTarget, kOldContent);
    // 100 entries of 50 bytes plus CR LF make 5200 bytes, well past the 1000-byte limit, so the
    // kernel cuts the write short.
    const std::vector<std::string> many(100, std::string(50, 'x'));
    {
        // Scoped to this block, so the limit is lifted before the file is read back; an early skip
        // also restores it.
        TFileSizeLimit limit(1000);
        if (!limit.Active()) {
            GTEST_SKIP() << "cannot lower the file size limit here";
        }
        EXPECT_THROW(SavePhraseFile(FTarget, many), EWriteError);
    }
    EXPECT_EQ(ReadBytes(FTarget), kOldContent);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Narabotannoe.txt"});
}

TEST_F(PhraseFileTest, ASaveKilledHalfWayLeavesNothingBehind) {
    WriteBytes(FTarget, kOldContent);
    // The child sets the hook that kills it mid-write. The catch and _exit(1) run only if the save
    // never writes, which the parent reports as not killed. _exit keeps the child from running the
    // rest of the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetPhraseWriteProc(&WriteHalfThenDie);
        try {
            SavePhraseFile(FTarget, FEntries);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";
    // Only the target is listed, so the killed save left no half-written file beside it.
    EXPECT_EQ(ReadBytes(FTarget), kOldContent);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Narabotannoe.txt"});
}

TEST_F(PhraseFileTest, TheNextSaveRemovesTemporariesOfSavesThatAreOver) {
    // A process that has ended: one that was just reaped.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // Temporaries are named dot, target name, dot, pid, dash, number, ".tmp". Those of the ended
    // pid and of this process are removed, because this process runs no other save at that moment.
    const std::string ofEnded = ".Narabotannoe.txt." + std::to_string(ended) + "-0.tmp";
    const std::string ofThis = ".Narabotannoe.txt." + std::to_string(::getpid()) + "-7.tmp";
    // Process 1 always runs: its file may be a save in progress.
    const std::string ofRunning = ".Narabotannoe.txt.1-3.tmp";
    // Kept because they are not this target's temporaries: one has no numeric pid, one belongs to
    // another file, and one lacks the leading dot.
    const std::vector<std::string> notOurs = {".Narabotannoe.txt.x-1.tmp", ".other.txt.1-1.tmp",
                                              "Narabotannoe.txt.5-1.tmp"};
    for (const std::string& name : {ofEnded, ofThis, ofRunning}) {
        FDir.Write(name, "half");
    }
    for (const std::string& name : notOurs) {
        FDir.Write(name, "keep");
    }
    SavePhraseFile(FTarget, FEntries);
    std::vector<std::string> expected = notOurs;
    expected.push_back(ofRunning);
    expected.push_back("Narabotannoe.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
}

TEST_F(PhraseFileTest, WritableFileInAFolderClosedToTheUserIsWrittenInPlace) {
    // Old content written twice, so an in-place write that did not truncate would leave its tail.
    const std::string target = ClosedFolderTarget(kOldContent + kOldContent);
    const fs::path closed = fs::path(target).parent_path();
    const auto unstaged = ChecksAsOrdinaryUser([&] {
        TCheck check;
        const std::string probe = (closed / "probe").string();
        // O_EXCL makes only a new file count. The check proves that this user really is kept out
        // of the folder, otherwise the in-place path would not be exercised.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EACCES) {
            throw TCannotStage("this user can create files in a folder of mode 0555");
        }
        SavePhraseFile(target, FEntries);
        check.Expect(ReadBytes(target) == FNewContent, "the file does not hold the new text alone");
        try {
            SavePhraseFile((closed / "new.txt").string(), FEntries);
            check.Expect(false, "a new file was made in the closed folder");
        } catch (const EFCreateError&) {
        }
        return check.Findings();
    });
    if (unstaged) {
        GTEST_SKIP() << *unstaged;
    }
    // Back as the test's own user: the file keeps mode 0666, the folder holds only the target, and
    // the copy made for the in-place write is gone.
    EXPECT_EQ(Mode(target) & 07777, 0666u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(closed)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Narabotannoe.txt"});
    EXPECT_TRUE(Copies().empty()) << "the copy of the old list outlived the save";
    ::chmod(closed.c_str(), 0755);
}

// In place, the old list is copied to the user's state folder before the file is touched,
// and written back when the new one cannot be; the copy stays, and the error names it,
// only when even that fails.
TEST_F(PhraseFileTest, AFailedWriteInPlacePutsTheOldListBack) {
    // Round one: the new list's write fails half-way but the put-back succeeds, so no copy is
    // named or kept. Round two: every write fails, so the copy must remain, holding the old list,
    // and the error must name its path.
    const std::string target = ClosedFolderTarget(kOldContent);
    const auto unstaged = ChecksAsOrdinaryUser([&] {
        TCheck check;
        // Reset inside the checks, so the first write of this save is the one that fails half-way.
        failedOnce = false;
        try {
            const TScopedProc failing(SetPhraseWriteProc, &WriteHalfThenFailOnce);
            SavePhraseFile(target, FEntries);
            check.Expect(false, "a failed write reported success");
        } catch (const EWriteError& error) {
            check.Expect(error.KeptCopy().empty(),
                         "a copy is named though the file holds the list");
        }
        check.Expect(ReadBytes(target) == kOldContent, "the old list was not put back");
        check.Expect(Copies().empty(), "the copy outlived a save that put the list back");

        try {
            const TScopedProc failing(SetPhraseWriteProc, &FailEveryWrite);
            SavePhraseFile(target, FEntries);
            check.Expect(false, "a failed write reported success");
        } catch (const EWriteError& error) {
            const auto copies = Copies();
            check.Expect(copies.size() == 1 && copies[0].first == error.KeptCopy() &&
                             copies[0].second == kOldContent,
                         "the error does not name a copy of the old list: " + error.KeptCopy());
        }
        return check.Findings();
    });
    if (unstaged) {
        GTEST_SKIP() << *unstaged;
    }
}

TEST_F(PhraseFileTest, ASaveKilledHalfWayInPlaceLeavesTheOldListInTheCopy) {
    const std::string target = ClosedFolderTarget(kOldContent);
    const auto unstaged = ChecksAsOrdinaryUser([&] {
        TCheck check;
        // The child is killed while writing in place, so only the copy in the state folder still
        // holds the old list whole.
        const pid_t child = ::fork();
        if (child == 0) {
            SetPhraseWriteProc(&WriteHalfThenDie);
            try {
                SavePhraseFile(target, FEntries);
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        check.Expect(::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
                         WTERMSIG(status) == SIGKILL,
                     "the save was not killed");
        const auto copies = Copies();
        check.Expect(copies.size() == 1 && copies[0].second == kOldContent,
                     "the old list is not in the state folder");
        // The next save makes a copy of its own and leaves the first alone.
        SavePhraseFile(target, FEntries);
        check.Expect(ReadBytes(target) == FNewContent, "the next save did not write the list");
        // Compares names and contents, so the next save must neither remove nor rewrite the copy
        // the killed one left.
        check.Expect(Copies() == copies, "the next save touched the earlier copy");
        return check.Findings();
    });
    if (unstaged) {
        GTEST_SKIP() << *unstaged;
    }
}

// A small filesystem of its own, mounted in a mount namespace of the test's child so that
// it never shows outside it; only root may mount one.
TEST_F(PhraseFileTest, AFullDiskInPlaceRefusesTheNewListAndKeepsTheOld) {
    // The ordinary user of the checks must be able to reach the mount point inside the test
    // folder.
    ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
    const fs::path disk = FDir.Path() / "disk";
    fs::create_directory(disk);
    const std::string old(8000, 'o');
    try {
        const TFindings findings = RunInChild(
            [&] {
                // Only root may unshare and mount. Making "/" private recursively keeps the tmpfs
                // mount from propagating out of the child's namespace. The filesystem is 64 KB.
                if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("kvirlan-test", disk.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
                    throw TCannotStage("cannot mount a small filesystem here");
                }
                const fs::path closed = disk / "closed";
                fs::create_directory(closed);
                const std::string target = (closed / "Narabotannoe.txt").string();
                WriteBytes(target, old);
                ::chmod(target.c_str(), 0666);
                ::chmod(closed.c_str(), 0555);
                // All but 8 KB taken.
                struct statvfs space {};
                ::statvfs(disk.c_str(), &space);
                // f_bavail times f_bsize is the space left; all but 8192 bytes of it go to the
                // filler. The new list of 1000 lines of 62 bytes cannot fit, while the 8000-byte
                // old list can be put back.
                WriteBytes((disk / "filler").string(),
                           std::string(space.f_bavail * space.f_bsize - 8192, 'f'));
                return RunAsOrdinaryUser([&] {
                    TCheck check;
                    try {
                        SavePhraseFile(target,
                                       std::vector<std::string>(1000, std::string(60, 'n')));
                        check.Expect(false, "a list larger than the free space was saved");
                    } catch (const EWriteError& error) {
                        // An empty KeptCopy means the file was given its old list back, so no copy
                        // needs to survive.
                        check.Expect(error.KeptCopy().empty(), "the file lost the old list");
                    }
                    check.Expect(ReadBytes(target) == old, "the old list is not whole");
                    SavePhraseFile(target, FEntries);
                    check.Expect(ReadBytes(target) == FNewContent, "a list that fits was refused");
                    check.Expect(Copies().empty(), "a copy outlived the saves");
                    return check.Findings();
                });
            },
            /*asNobody=*/false);
        for (const std::string& finding : findings) {
            ADD_FAILURE() << finding;
        }
    } catch (const TCannotStage& e) {
        GTEST_SKIP() << e.what();
    }
}

// In a sticky folder anyone may write (such as /tmp), another user's link is not followed:
// it could turn the save onto the user's own files. The user's own link and the folder
// owner's are.
TEST_F(PhraseFileTest, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    // Here the cases treat kNobody as the saving user: its own folder holds the files a link might
    // point to, and links are given to kNobody, to kNobody - 1 or kept by the folder's owner.
    ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
    const fs::path shared = FDir.Path() / "shared";
    const fs::path own = FDir.Path() / "own";
    fs::create_directory(shared);
    fs::create_directory(own);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string notes = (own / "notes.txt").string();
    const std::string profile = (own / ".profile").string();
    struct TCase {
        const char* Name;
        uid_t Owner;
        std::string Points;
        bool Followed;
    };
    const std::string target = (shared / "Narabotannoe.txt").string();
    try {
        GiveTo(own, kNobody);
        const TCase cases[] = {
            {"another user's link", kNobody - 1, notes, false},
            {"another user's dangling link", kNobody - 1, profile, false},
            {"the user's own link", kNobody, notes, true},
            {"the folder owner's link", ::geteuid(), notes, true},
        };
        // Each case starts over: notes hold the old list and belong to kNobody, the dangling
        // link's target is absent, and the link is remade, since create_symlink fails on an
        // existing name.
        for (const TCase& c : cases) {
            WriteBytes(notes, kOldContent);
            GiveTo(notes, kNobody);
            fs::remove(profile);
            fs::remove(target);
            fs::create_symlink(c.Points, target);
            GiveTo(target, c.Owner);
            const auto unstaged = ChecksAsOrdinaryUser([&] {
                TCheck check;
                try {
                    SavePhraseFile(target, FEntries);
                    check.Expect(c.Followed, std::string(c.Name) + " was followed");
                } catch (const EFCreateError& error) {
                    check.Expect(!c.Followed, std::string(c.Name) + " was refused");
                    check.Expect(error.what() == "Cannot create file " + target, error.what());
                }
                return check.Findings();
            });
            if (unstaged) {
                GTEST_SKIP() << *unstaged;
            }
            EXPECT_EQ(ReadBytes(notes), c.Followed ? FNewContent : kOldContent) << c.Name;
            // Even a refused link to a missing file must not lead the save into creating that
            // file.
            EXPECT_FALSE(fs::exists(profile)) << c.Name;
            EXPECT_TRUE(fs::is_symlink(target)) << c.Name;
        }
    } catch (const TCannotStage& e) {
        GTEST_SKIP() << e.what();
    }
}

// A sticky folder lets no one but the owner replace a file; another user's file that
// anyone may write is written in place instead, and stays theirs.
TEST_F(PhraseFileTest, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace) {
    // The file belongs to kNobody - 1 and is writable by anyone, so the sticky folder keeps the
    // saving user from replacing it and the save writes in place. Its owner and mode stay, no
    // other entry appears in the folder, and no copy is kept.
    ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
    const fs::path shared = FDir.Path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string target = (shared / "Narabotannoe.txt").string();
    WriteBytes(target, kOldContent + kOldContent);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    try {
        // Only root can give the file away; elsewhere the test is skipped.
        GiveTo(target, kNobody - 1);
    } catch (const TCannotStage& e) {
        GTEST_SKIP() << e.what();
    }
    const auto unstaged = ChecksAsOrdinaryUser([&] {
        TCheck check;
        SavePhraseFile(target, FEntries);
        check.Expect(ReadBytes(target) == FNewContent, "the file does not hold the new text alone");
        return check.Findings();
    });
    if (unstaged) {
        GTEST_SKIP() << *unstaged;
    }
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody - 1);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shared)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Narabotannoe.txt"});
    EXPECT_TRUE(Copies().empty());
}
