#pragma once

#include <optional>
#include <string>

// Sets an environment variable (or unsets it, given nullopt) for as long as it lives, and puts
// back what was there before. For the few variables the program reads: HOME and the XDG
// folders.
class TScopedEnv {
public:
    TScopedEnv(std::string name, const std::optional<std::string>& value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string FName;
    std::optional<std::string> FPrevious;
};

// Gives this process a home and XDG folders of its own under `root`, none of them holding
// anything, so that a base installed on the machine (or a user's own) never stands in for the
// one a test expects, and nothing a test saves reaches the real home.
void UseOwnHome(const std::string& root);
