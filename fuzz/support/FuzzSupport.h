#pragma once

#include "TestFiles.h"

// A folder of this process's own for the files a target hands to the code under test,
// in memory where the system offers /dev/shm, so that millions of runs neither wear a
// disk nor wait for its syncs. Removed when the process ends normally.
const TTempDir& ScratchDir();

// Ends the run as a finding when a check fails; libFuzzer and the replay both report it
// with the input that did it.
inline void Require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}
