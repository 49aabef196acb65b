#pragma once

#include "ScopedProc.h"
#include "Utcoolini.h"

#include <string>
#include <vector>

// One report of the store's show-errors hook.
struct TShownError {
    std::string Text;
    std::string Caption;
    bool operator==(const TShownError&) const = default;
};

// Records what stores report through the show-errors hook while it lives, and puts the
// previous hook back when it goes. One recorder at a time: the hook is process-wide.
class TErrorRecorder {
public:
    TErrorRecorder();
    TErrorRecorder(const TErrorRecorder&) = delete;
    TErrorRecorder& operator=(const TErrorRecorder&) = delete;

    // The reports since the recorder started or was last cleared, in order.
    const std::vector<TShownError>& Shown() const;
    void Clear();

private:
    TScopedProc<TShowErrorProc> FHook;
};
