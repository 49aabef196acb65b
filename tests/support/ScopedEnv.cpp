/*
 * Sets or unsets environment variables with POSIX setenv and unsetenv: TScopedEnv saves the old
 * value on construction and restores it on destruction, and UseOwnHome points HOME and the XDG
 * variables under one root.
 */
#include "ScopedEnv.h"

#include <cstdlib>
#include <filesystem>

namespace {

void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

} // namespace

TScopedEnv::TScopedEnv(std::string name, const std::optional<std::string>& value)
    : FName(std::move(name)) {
    // An unset variable leaves FPrevious empty, so the destructor unsets it again.
    if (const char* previous = std::getenv(FName.c_str())) {
        FPrevious = previous;
    }
    Set(FName, value);
}

TScopedEnv::~TScopedEnv() {
    Set(FName, FPrevious);
}

void UseOwnHome(const std::string& root) {
    const std::filesystem::path base(root);
    // Only home itself is created; the XDG folders under it are named but never made.
    std::filesystem::create_directories(base / "home");
    ::setenv("HOME", (base / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "home/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base / "home/.config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (base / "home/.local/state").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (base / "none").c_str(), 1);
}
