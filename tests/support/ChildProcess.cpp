/*
 * Runs a set of checks in a forked child, optionally after the child drops to user and group
 * kNobody, and gets their findings back as text lines over a pipe. The child ends with status 77
 * when it cannot stage its checks, and the parent throws that report again as TCannotStage. A
 * signal, or a nonzero exit with no lines, becomes a finding of its own. RunAsOrdinaryUser forks
 * only when the process runs as root.
 */
#include "ChildProcess.h"

#include "Ufileutils.h"

#include <cerrno>
#include <grp.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's exit status when it could not stage its checks.
constexpr int kSkipStatus = 77;

bool DropToNobody() {
    // Groups are cleared and the gid set before setuid, because after setuid the process may no
    // longer change them; the uid reads confirm the drop took effect.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::getuid() == kNobody && ::geteuid() == kNobody;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried; zero means every write end is closed.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

// The child's side: runs the checks, writes one finding a line, never returns.
[[noreturn]] void RunChild(const std::function<TFindings()>& checks, bool asNobody, int out) {
    int status = 0;
    std::string report;
    try {
        if (asNobody && !DropToNobody()) {
            throw TCannotStage("cannot drop to user 65534");
        }
        for (const std::string& finding : checks()) {
            report += finding + '\n';
            status = 1;
        }
    } catch (const TCannotStage& e) {
        // No newline is added, so the parent rethrows the message exactly as it was thrown.
        report = e.what();
        status = kSkipStatus;
    } catch (const std::exception& e) {
        report = std::string("exception: ") + e.what() + '\n';
        status = 1;
    } catch (...) {
        report = "unknown exception\n";
        status = 1;
    }
    WriteAll(out, report);
    ::close(out);
    // No exit handlers: they belong to the parent's test run.
    ::_exit(status);
}

} // namespace

TFindings RunInChild(const std::function<TFindings()>& checks, bool asNobody) {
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
        RunChild(checks, asNobody, channel[1]);
    }
    ::close(channel[1]);
    // The whole pipe is read before waiting, so a child with a large report is not blocked on a
    // full pipe while the parent waits.
    const std::string report = ReadAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipStatus) {
        throw TCannotStage(report);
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
        // Covers a child that exited with an error but wrote no line, such as one that failed
        // while writing its report.
        findings.push_back("the checks exited with status " + std::to_string(WEXITSTATUS(status)));
    }
    return findings;
}

TFindings RunAsOrdinaryUser(const std::function<TFindings()>& checks) {
    return ::geteuid() == 0 ? RunInChild(checks, /*asNobody=*/true) : checks();
}
