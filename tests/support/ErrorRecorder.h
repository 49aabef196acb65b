#pragma once

#include "ScopedProc.h"
#include "Utcoolini.h"

#include <vector>

// Records what stores hand to the show-errors hook while it lives, and puts the previous
// hook back when it goes. One recorder at a time: the hook is process-wide.
class TErrorRecorder {
public:
    TErrorRecorder();
    TErrorRecorder(const TErrorRecorder&) = delete;
    TErrorRecorder& operator=(const TErrorRecorder&) = delete;

    // The failures reported since the recorder started or was last cleared, in order.
    const std::vector<TLoadFailure>& Shown() const;
    void Clear();

private:
    TScopedProc<TShowErrorProc> FHook;
};
