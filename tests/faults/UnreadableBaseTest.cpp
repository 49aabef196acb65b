// A base that exists but that the kernel refuses to read. Root reads anything,
// so when the tests run as root the checks run in a child that has dropped to
// the unprivileged user 65534; the child reports what failed through a pipe
// and its exit status, and the parent turns that into test failures.

#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kSkipStatus = 77;

// Two kinds, every slot with alternatives: read at all, it gives names and
// non-empty phrases.
const std::string kBase = "[Config]\r\nCount=2\r\n"
                          "[1]\r\nname=first\r\nCount=2\r\n"
                          "[1.1]\r\nCount=1\r\n1=ab\r\n"
                          "[1.2]\r\nCount=2\r\n1=cd\r\n2=cd\r\n"
                          "[2]\r\nname=second\r\nCount=1\r\n"
                          "[2.1]\r\nCount=1\r\n1=ef\r\n";

// What the checks found wrong, one line each; empty when all held.
using TFindings = std::vector<std::string>;

// Thrown by a check whose precondition the machine does not give.
struct TCannotRefuse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records what a store with show errors set reports.
std::vector<std::pair<std::string, std::string>>& ShownErrors() {
    static std::vector<std::pair<std::string, std::string>> shown;
    return shown;
}

void RecordError(const std::string& text, const std::string& caption) {
    ShownErrors().emplace_back(text, caption);
}

// Collects the findings of a check, as text that crosses a pipe.
class TCheck {
public:
    void Expect(bool holds, const std::string& what) {
        if (!holds) {
            FFindings.push_back(what);
        }
    }
    TFindings Findings() const { return FFindings; }

private:
    TFindings FFindings;
};

// Throws TCannotRefuse unless opening `path` for reading fails with EACCES.
void RequireRefused(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        throw TCannotRefuse("this user can read a file of mode 0000");
    }
    if (errno != EACCES) {
        throw TCannotRefuse("opening the base failed otherwise than with EACCES");
    }
}

// Drops to user and group 65534 with no supplementary groups; false when refused.
bool DropPrivileges() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::getuid() == kNobody && ::geteuid() == kNobody;
}

void WriteAll(int fd, const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Runs `checks` in a child process as user 65534 and gives back its findings.
// The child exits 0 when every check held, 1 with findings, kSkipStatus when
// the machine cannot stage the refusal; each finding is one line on the pipe.
TFindings RunAsNobody(const std::function<TFindings()>& checks) {
    int channel[2];
    if (::pipe(channel) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(channel[0]);
        int status = 0;
        std::string report;
        try {
            if (!DropPrivileges()) {
                throw TCannotRefuse("cannot drop to user 65534");
            }
            for (const std::string& finding : checks()) {
                report += finding + '\n';
                status = 1;
            }
        } catch (const TCannotRefuse& e) {
            report = e.what();
            status = kSkipStatus;
        } catch (const std::exception& e) {
            report = std::string("exception: ") + e.what() + '\n';
            status = 1;
        } catch (...) {
            report = "unknown exception\n";
            status = 1;
        }
        WriteAll(channel[1], report);
        ::close(channel[1]);
        // No exit handlers: they belong to the parent's test run.
        ::_exit(status);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipStatus) {
        throw TCannotRefuse(report);
    }
    TFindings findings;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        findings.push_back(line);
    }
    if (!WIFEXITED(status)) {
        findings.push_back("the checks did not end normally (signal " +
                           std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + ")");
    } else if (WEXITSTATUS(status) != 0 && findings.empty()) {
        findings.push_back("the checks exited with status " + std::to_string(WEXITSTATUS(status)));
    }
    return findings;
}

// Runs `checks` where the kernel refuses to read a file of mode 0000: as user
// 65534 in a child when this process is root, in this process otherwise.
TFindings RunWhereReadIsRefused(const std::function<TFindings()>& checks) {
    return ::geteuid() == 0 ? RunAsNobody(checks) : checks();
}

class UnreadableBaseTest : public testing::Test {
protected:
    // Runs the checks over the base where the kernel refuses it; the readable
    // copy shows the content would have given phrases and that the directory
    // is reachable, so the emptiness comes from the refusal alone.
    void Run(const std::function<void(TCheck&, const std::string& base)>& body) {
        // The unprivileged user must reach the files.
        ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
        const std::string base = FDir.Write("base.kvl", kBase);
        const std::string readable = FDir.Write("readable.kvl", kBase);
        ASSERT_EQ(::chmod(base.c_str(), 0000), 0);
        ASSERT_EQ(::chmod(readable.c_str(), 0444), 0);
        try {
            const TFindings findings = RunWhereReadIsRefused([&] {
                TCheck check;
                const TCatalogue control = ReadCatalogue(readable);
                check.Expect(control.KindCount == 2, "the readable copy gives no catalogue");
                RequireRefused(base);
                check.Expect(FileExists(base), "FileExists does not see the unreadable base");
                body(check, base);
                return check.Findings();
            });
            for (const std::string& finding : findings) {
                ADD_FAILURE() << finding;
            }
        } catch (const TCannotRefuse& e) {
            GTEST_SKIP() << e.what();
        }
    }

    TTempDir FDir;
};

} // namespace

TEST_F(UnreadableBaseTest, StoreIsEmptyAndEveryReadGivesItsDefault) {
    Run([](TCheck& check, const std::string& base) {
        // Both open modes meet the refusal; neither may throw or half-load.
        for (const bool readOnly : {true, false}) {
            const std::string mode = readOnly ? " (read-only)" : " (read-write)";
            TCoolIni ini(base, readOnly, false, true);
            check.Expect(ini.SectionCount() == 0, "the store holds sections" + mode);
            check.Expect(ini.ReadString("Config", "Count", "d") == "d",
                         "Config/Count is not the default" + mode);
            check.Expect(ini.ReadInteger("Config", "Count", 7) == 7,
                         "Config/Count is not the integer default" + mode);
            check.Expect(ini.ReadString("1", "name", "none") == "none",
                         "1/name is not the default" + mode);
            check.Expect(ini.ReadInteger("1.2", "Count", -1) == -1,
                         "1.2/Count is not the default" + mode);
        }
    });
}

TEST_F(UnreadableBaseTest, RefusalIsReportedOnlyWhenTheStoreIsAskedTo) {
    Run([](TCheck& check, const std::string& base) {
        ShownErrors().clear();
        SetShowErrorProc(&RecordError);
        { TCoolIni quiet(base, true, false, true); }
        check.Expect(ShownErrors().empty(), "a store with show errors off reported the refusal");
        TCoolIni loud(base, true, true, true);
        check.Expect(ShownErrors().size() == 1, "a store with show errors on did not report once");
        if (ShownErrors().size() == 1) {
            check.Expect(ShownErrors()[0].first == "Не могу открыть файл", "wrong error text");
            check.Expect(ShownErrors()[0].second == "Ошибка", "wrong error caption");
        }
        SetShowErrorProc(nullptr);
        check.Expect(loud.SectionCount() == 0, "the reporting store holds sections");
    });
}

TEST_F(UnreadableBaseTest, CatalogueIsEmptyAndPhrasesAreEmptyWithoutDraws) {
    Run([](TCheck& check, const std::string& base) {
        const TCatalogue catalogue = ReadCatalogue(base);
        check.Expect(catalogue.KindCount == 0, "KindCount is not 0");
        check.Expect(catalogue.Names.empty(), "the catalogue has names");

        TRandomSource random;
        random.SeedRandom(1);
        const std::uint64_t seeded = random.State();
        // Kind 0 is what an empty catalogue selects; kind 1 exists in the content.
        for (const std::int32_t kind : {0, 1, 2}) {
            check.Expect(MakePhrase(base, kind, random).empty(),
                         "kind " + std::to_string(kind) + " gives a phrase");
        }
        check.Expect(random.State() == seeded, "the random source advanced");
    });
}
