/*
 * Collects each failure passed to the show-errors hook into one function-local vector shared by
 * all recorders; constructing a recorder empties it.
 */
#include "ErrorRecorder.h"

namespace {

std::vector<TLoadFailure>& Reports() {
    static std::vector<TLoadFailure> reports;
    return reports;
}

void Record(const TLoadFailure& failure) {
    Reports().push_back(failure);
}

} // namespace

TErrorRecorder::TErrorRecorder() : FHook(SetShowErrorProc, &Record) {
    Reports().clear();
}

const std::vector<TLoadFailure>& TErrorRecorder::Shown() const {
    return Reports();
}

void TErrorRecorder::Clear() {
    Reports().clear();
}
