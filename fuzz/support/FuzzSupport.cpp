/*
 * Picks the parent of the scratch folder once per process: /dev/shm when it is a directory this
 * process may write to, and otherwise the system's temporary directory.
 */
#include "FuzzSupport.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path ScratchParent() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(shm, error) && ::access(shm.c_str(), W_OK) == 0) {
        return shm;
    }
    return std::filesystem::temp_directory_path();
}

} // namespace

const TTempDir& ScratchDir() {
    static const TTempDir dir(ScratchParent());
    return dir;
}
