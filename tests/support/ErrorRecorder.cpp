#include "ErrorRecorder.h"

namespace {

std::vector<TShownError>& Reports() {
    static std::vector<TShownError> reports;
    return reports;
}

void Record(const std::string& text, const std::string& caption) {
    Reports().push_back({text, caption});
}

} // namespace

TErrorRecorder::TErrorRecorder() : FHook(SetShowErrorProc, &Record) {
    Reports().clear();
}

const std::vector<TShownError>& TErrorRecorder::Shown() const {
    return Reports();
}

void TErrorRecorder::Clear() {
    Reports().clear();
}
