/*
 * Measures, in a forked child, how far a piece of work raises the resident size above where it
 * stood, using the VmRSS and VmHWM fields of /proc/self/status. The child runs warmUp, hands back
 * spare memory, resets its peak, then takes the resident size before work and the peak after it.
 * It sends the difference to the parent through a pipe. Any failure on either side yields -1.
 */
#include "PeakMemory.h"

#include "Utextarena.h"

#include <cerrno>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process's resident size now and at its peak, in bytes, from /proc.
struct TResident {
    std::int64_t Now = -1;
    std::int64_t Peak = -1;
};

TResident Resident() {
    TResident resident;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string name;
        std::int64_t kib = 0;
        fields >> name >> kib;
        if (name == "VmRSS:") {
            // The fields are in kiB, so "VmRSS: 2048 kB" gives 2097152 bytes; a field that is not
            // found leaves -1.
            resident.Now = kib * 1024;
        } else if (name == "VmHWM:") {
            resident.Peak = kib * 1024;
        }
    }
    return resident;
}

} // namespace

std::int64_t PeakGrowthInChild(const std::function<bool()>& warmUp,
                               const std::function<bool()>& work) {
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
        const bool warm = warmUp();
        TTextArena::ReleaseSpare();
        ::malloc_trim(0);
        std::int64_t growth = -1;
        Resident(); // its own allocations, made once before the count starts
        // Writing "5" to clear_refs resets VmHWM to the present resident size, so after.Peak
        // reflects only work().
        if (warm && std::ofstream("/proc/self/clear_refs") << "5" << std::flush) {
            const TResident before = Resident();
            const bool worked = work();
            const TResident after = Resident();
            if (worked && before.Now >= 0 && after.Peak >= 0) {
                // For example, 40 MiB resident before and a 70 MiB peak after gives 30 MiB.
                growth = after.Peak - before.Now;
            }
        }
        const bool sent = ::write(channel[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::int64_t growth = -1;
    ssize_t got = 0;
    do {
        got = ::read(channel[0], &growth, sizeof growth);
    } while (got < 0 && errno == EINTR);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A short read or an unclean exit means the child's number cannot be trusted.
    if (got != sizeof growth || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return growth;
}
