/*
 * Runs work in a forked child that times it on the steady clock and writes the milliseconds as one
 * double into a pipe; the parent returns them only when the whole double arrived and the child
 * exited with status 0.
 */
#include "ChildTiming.h"

#include <cerrno>
#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

double WallMsInChild(const std::function<bool()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return -1;
    }
    if (child == 0) {
        ::close(channel[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool worked = work();
        const double ms = worked ? std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - start)
                                       .count()
                                 : -1;
        // A short write exits with status 1, which the parent rejects.
        const bool sent = ::write(channel[1], &ms, sizeof ms) == sizeof ms;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    double ms = -1;
    ssize_t got = 0;
    // The read retries on EINTR and sees end of file, rather than waiting, if the child dies
    // before writing, since the parent has closed its own write end.
    do {
        got = ::read(channel[0], &ms, sizeof ms);
    } while (got < 0 && errno == EINTR);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof ms || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return ms;
}
