#pragma once

#include "uCli.h"

#include <string>
#include <string_view>
#include <vector>

// Output that goes nowhere, as into /dev/null.
class TDiscardOutput final : public TOutput {
public:
    bool Write(std::string_view /*bytes*/) override { return true; }
};

// kvirlan-cli run in this process with arguments (the program's name first), all it
// writes dropped; its exit code.
inline int RunCliQuietly(const std::vector<std::string>& arguments) {
    TDiscardOutput out;
    TDiscardOutput err;
    const TCliContext context{"kvirlan-cli", {}};
    return RunCli(arguments, context, out, err);
}
