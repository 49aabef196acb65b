#pragma once

#include "Utcoolini.h"

#include <QString>
#include <string>

// The window's first line for a base it cannot read, above LoadFailureText.
inline constexpr char kCannotOpenFileMessage[] = "Не могу открыть файл";

// Why a load gave no content, as the window says it: "<file>: нет прав на чтение" (UTF-8),
// the file name shown by ReadablePath. Empty for a load that succeeded.
std::string LoadFailureText(const TLoadFailure& failure);

// The error box's text for it: kCannotOpenFileMessage, then LoadFailureText on a line of
// its own.
QString LoadFailureMessage(const TLoadFailure& failure);
