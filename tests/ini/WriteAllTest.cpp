// Writing everything: the one routine under the phrase file, kvirlan-cli's output and the
// test children's reports, against the write calls the system seldom makes.

#include "ScopedProc.h"
#include "TestFiles.h"
#include "Ufileutils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the staged write calls took, and how each answers: a count to take (at most what
// is asked), 0, or -1 with an errno.
struct TStaged {
    std::vector<long> Answers;
    std::size_t Calls = 0;
    std::string Taken;
};

TStaged& Staged() {
    static TStaged staged;
    return staged;
}

long StagedWrite(int /*fd*/, const void* buffer, std::size_t count) {
    TStaged& staged = Staged();
    const long answer = staged.Calls < staged.Answers.size() ? staged.Answers[staged.Calls] : 1;
    ++staged.Calls;
    if (answer < 0) {
        errno = static_cast<int>(-answer);
        return -1;
    }
    const auto taken = std::min(static_cast<std::size_t>(answer), count);
    staged.Taken.append(static_cast<const char*>(buffer), taken);
    return static_cast<long>(taken);
}

TEST(WriteAll, OneRuleForShortInterruptedAndEmptyWrites) {
    struct TCase {
        const char* Name;
        std::vector<long> Answers;
        bool Written;
        std::string Taken;
        std::size_t Calls;
        int Error;
    };
    const TCase cases[] = {
        {"whole at once", {100}, true, "abcdef", 1, 0},
        {"a byte at a time", {1, 1, 1, 1, 1, 1}, true, "abcdef", 6, 0},
        {"interrupted, then written", {-EINTR, 2, -EINTR, 4}, true, "abcdef", 4, 0},
        {"a write that takes nothing fails at once", {2, 0, 4}, false, "ab", 2, EIO},
        {"a full disk", {3, -ENOSPC}, false, "abc", 2, ENOSPC},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Staged() = TStaged{c.Answers, 0, ""};
        const TScopedProc staged(SetWriteProc, &StagedWrite);
        errno = 0;
        EXPECT_EQ(WriteAll(1, "abcdef"), c.Written);
        EXPECT_EQ(Staged().Taken, c.Taken);
        EXPECT_EQ(Staged().Calls, c.Calls);
        if (!c.Written) {
            EXPECT_EQ(errno, c.Error);
        }
    }
}

TEST(WriteAll, WritesAFileAndNothingForNoBytes) {
    const TTempDir dir;
    const std::string path = dir.File("out");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteAll(fd, ""));
    EXPECT_TRUE(WriteAll(fd, std::string(300000, 'x')));
    ::close(fd);
    EXPECT_EQ(ReadBytes(path), std::string(300000, 'x'));
    EXPECT_FALSE(WriteAll(-1, "x"));
    EXPECT_EQ(errno, EBADF);
}

} // namespace
