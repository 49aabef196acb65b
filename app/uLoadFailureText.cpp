/*
 * Turns a failed load into the Russian text the window shows: the readable file name, a colon and
 * the reason LoadReason picks, with the system's error number for open and read failures.
 */
#include "uLoadFailureText.h"

#include "uCodePage.h"

namespace {

std::string Reason(const TLoadFailure& failure) {
    switch (LoadReason(failure)) {
    case TLoadReason::None:
        break;
    case TLoadReason::NoSuchFile:
        return "файл не найден";
    case TLoadReason::IsFolder:
        return "это папка, а не файл";
    case TLoadReason::NoFolderAccess:
        return "нет доступа к папке с файлом";
    case TLoadReason::TooManyLinks:
        return "слишком много символических ссылок";
    case TLoadReason::NameTooLong:
        return "слишком длинное имя";
    case TLoadReason::NotRegular:
        return "это не обычный файл";
    case TLoadReason::TooLarge:
        // Integer division rounds the limit down to whole mebibytes: a limit of 3 × 1024 × 1024 +
        // 1 bytes would read as 3 МиБ.
        return "файл больше " + std::to_string(kMaxTextSize / (1024 * 1024)) + " МиБ";
    case TLoadReason::NoPermission:
        return "нет прав на чтение";
    case TLoadReason::InputOutput:
        return "ошибка ввода-вывода";
    case TLoadReason::TooManyFiles:
        return "открыто слишком много файлов";
    case TLoadReason::NoMemory:
        return "не хватает памяти";
    case TLoadReason::Busy:
        return "файл занят";
    case TLoadReason::OpenFailed:
        return "не удалось открыть (ошибка " + std::to_string(failure.Error) + ")";
    case TLoadReason::ReadFailed:
        return "не удалось прочитать (ошибка " + std::to_string(failure.Error) + ")";
    }
    // TLoadReason::None ends here with an empty reason, leaving only the name and the colon.
    return {};
}

} // namespace

std::string LoadFailureText(const TLoadFailure& failure) {
    // A load with status Loaded gives an empty string and never reaches Reason.
    if (failure.Status == TLoadStatus::Loaded) {
        return {};
    }
    return ReadablePath(failure.FileName) + ": " + Reason(failure);
}

QString LoadFailureMessage(const TLoadFailure& failure) {
    return QString::fromUtf8(kCannotOpenFileMessage) + '\n' +
           QString::fromStdString(LoadFailureText(failure));
}
