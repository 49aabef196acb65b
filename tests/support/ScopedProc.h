#pragma once

#include <utility>

// Installs a replaceable hook for as long as it lives and puts back the one it replaced.
// Serves every SetXxxProc(proc) of the project, each of which returns the proc it replaces:
//     TScopedProc hook(SetShowErrorProc, &Record);
template <class Proc> class TScopedProc {
public:
    using TSetter = Proc (*)(Proc);

    template <class Given>
    TScopedProc(TSetter set, Given&& proc)
        : FSet(set), FPrevious(set(Proc(std::forward<Given>(proc)))) {}
    ~TScopedProc() { FSet(std::move(FPrevious)); }
    TScopedProc(const TScopedProc&) = delete;
    TScopedProc& operator=(const TScopedProc&) = delete;

private:
    TSetter FSet;
    Proc FPrevious;
};

template <class Proc, class Given> TScopedProc(Proc (*)(Proc), Given&&) -> TScopedProc<Proc>;
