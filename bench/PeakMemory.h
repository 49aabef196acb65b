#pragma once

#include <cstdint>
#include <functional>

// In a fresh child: how far the resident size rises above where it stood while work()
// runs, or -1 when that cannot be measured. The child first runs warmUp() (so that the code
// work() runs is mapped in), gives back what it does not need (the store's spare text
// buffer, free heap) and resets its peak to the present, so only work() shows.
std::int64_t PeakGrowthInChild(const std::function<bool()>& warmUp,
                               const std::function<bool()>& work);
