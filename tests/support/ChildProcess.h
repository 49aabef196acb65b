#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What checks found wrong, one line each; empty when all held.
using TFindings = std::vector<std::string>;

// Collects the findings of checks that run where gtest's assertions cannot reach (a child
// process), as text that crosses a pipe.
class TCheck {
public:
    void Expect(bool holds, const std::string& what) {
        if (!holds) {
            FFindings.push_back(what);
        }
    }
    const TFindings& Findings() const { return FFindings; }

private:
    TFindings FFindings;
};

// Thrown when the machine cannot stage what a check needs; the test reports it as skipped.
struct TCannotStage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The unprivileged user that tests run as where an ordinary user matters.
inline constexpr unsigned kNobody = 65534;

// Runs checks in a forked child and gives back their findings. With asNobody the child first
// drops to user and group kNobody with no supplementary groups. A TCannotStage thrown in the
// child (or a failed drop) is thrown again here; a crash or an exception becomes a finding.
TFindings RunInChild(const std::function<TFindings()>& checks, bool asNobody);

// Runs checks as an ordinary user: in a child as kNobody when this process is root (root
// ignores permission bits), right here otherwise.
TFindings RunAsOrdinaryUser(const std::function<TFindings()>& checks);
