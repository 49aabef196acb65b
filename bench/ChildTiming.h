#pragma once

#include <functional>

// The wall time work() takes in a fresh child, in milliseconds, or -1 when it fails or
// cannot be measured. A child pays for the memory it touches as a process started for the
// work would (the pages of its own allocations, copies of those it writes that it shares
// with this process), which a loop in this process, reusing its heap, does not.
double WallMsInChild(const std::function<bool()>& work);
