#include "uPhraseFile.h"

#include "ChildProcess.h"
#include "PhraseTestUtil.h"
#include "ScopedProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kOldContent = "old phrase one\r\nold phrase two\r\n";

class PhraseFileTest : public ::testing::Test {
protected:
    // Everything in the test directory, so leftovers of a failed save show up.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FDir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    mode_t Mode(const std::string& path) const {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode;
    }

    TTempDir FDir;
    const std::string FTarget = FDir.File("Narabotannoe.txt");
    const std::vector<std::string> FEntries = {kPrivet + " " + kMir, "", "abc"};
};

// A failure of the text's writing, after some of it has reached the file.
bool WriteHalfThenFail(int fd, std::string_view bytes) {
    const std::size_t half = bytes.size() / 2;
    EXPECT_EQ(::write(fd, bytes.data(), half), static_cast<ssize_t>(half));
    return false;
}

// A process killed in the middle of writing, as by a power loss or kill -9.
bool WriteHalfThenDie(int fd, std::string_view bytes) {
    (void)!::write(fd, bytes.data(), bytes.size() / 2);
    ::kill(::getpid(), SIGKILL);
    return false;
}

// Lowers the largest file the process may write, so the kernel itself refuses
// the write part-way, as on a full disk; restored on scope exit.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit lowered = FSaved;
        lowered.rlim_cur = bytes;
        FActive = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FSignal)(int) = nullptr;
    bool FActive = false;
};

} // namespace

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
    const mode_t mask = ::umask(022);
    SavePhraseFile(FTarget, FEntries);
    EXPECT_EQ(Mode(FTarget) & 07777, 0644u);

    EXPECT_EQ(::chmod(FTarget.c_str(), 0620), 0);
    SavePhraseFile(FTarget, {"again"});
    EXPECT_EQ(Mode(FTarget) & 07777, 0620u);
    EXPECT_EQ(ReadBytes(FTarget), "again\r\n");
    ::umask(mask);
}

TEST_F(PhraseFileTest, SavingThroughASymlinkUpdatesTheFileItNames) {
    const std::string real = FDir.File("real.txt");
    WriteBytes(real, kOldContent);
    fs::create_symlink("real.txt", FTarget);
    SavePhraseFile(FTarget, FEntries);
    EXPECT_TRUE(fs::is_symlink(FTarget));
    EXPECT_EQ(ReadBytes(real), kPrivet + " " + kMir + "\r\n\r\nabc\r\n");
}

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
    const std::vector<std::string> many(100, std::string(50, 'x'));
    {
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
    const std::string ofEnded = ".Narabotannoe.txt." + std::to_string(ended) + "-0.tmp";
    const std::string ofThis = ".Narabotannoe.txt." + std::to_string(::getpid()) + "-7.tmp";
    // Process 1 always runs: its file may be a save in progress.
    const std::string ofRunning = ".Narabotannoe.txt.1-3.tmp";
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
    // The unprivileged user must reach the folder.
    ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
    const fs::path locked = FDir.Path() / "locked";
    fs::create_directory(locked);
    const std::string target = (locked / "Narabotannoe.txt").string();
    WriteBytes(target, kOldContent + kOldContent);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    try {
        const TFindings findings = RunAsOrdinaryUser([&] {
            TCheck check;
            const std::string probe = (locked / "probe").string();
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0 || errno != EACCES) {
                throw TCannotStage("this user can create files in a folder of mode 0555");
            }
            SavePhraseFile(target, FEntries);
            check.Expect(ReadBytes(target) == kPrivet + " " + kMir + "\r\n\r\nabc\r\n",
                         "the file does not hold the new text alone");
            try {
                SavePhraseFile((locked / "new.txt").string(), FEntries);
                check.Expect(false, "a new file was made in the closed folder");
            } catch (const EFCreateError&) {
            }
            return check.Findings();
        });
        for (const std::string& finding : findings) {
            ADD_FAILURE() << finding;
        }
    } catch (const TCannotStage& e) {
        GTEST_SKIP() << e.what();
    }
    EXPECT_EQ(Mode(target) & 07777, 0666u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(locked)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Narabotannoe.txt"});
    ::chmod(locked.c_str(), 0755);
}
