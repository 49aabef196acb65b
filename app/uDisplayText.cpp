/*
 * Turns byte texts into QStrings: both entry points first reach UTF-8 through the code-page
 * helpers, then decode it.
 */
#include "uDisplayText.h"

#include "uCodePage.h"

namespace {

QString FromUtf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString FromCp1251(std::string_view bytes) {
    return FromUtf8(Cp1251ToUtf8(bytes));
}

QString DisplayText(std::string_view bytes) {
    return FromUtf8(TextAsUtf8(bytes));
}
