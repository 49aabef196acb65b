#pragma once

#include <string>
#include <vector>

// The wall time of a process started as arguments[0] with arguments (its name first), from
// its start to its end, in milliseconds; -1 when it cannot start or does not exit with 0.
// What it writes goes to /dev/null. A process pays for the pages it touches and for its
// start, which a loop in this process, reusing its heap, does not.
double WallMsOfProcess(const std::vector<std::string>& arguments);
