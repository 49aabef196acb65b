// What the window says of a base it cannot read: the store's failure worded in Russian,
// the file name readable whatever its bytes.

#include "uLoadFailureText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(LoadFailureText, EveryReasonInTheWindowsWords) {
    struct TCase {
        TLoadStatus Status;
        int Error;
        std::string Reason;
    };
    const std::string path = "/home/u/base.kvl";
    const TCase cases[] = {
        {TLoadStatus::Missing, ENOENT, "файл не найден"},
        {TLoadStatus::Missing, ENOTDIR, "файл не найден"},
        {TLoadStatus::Missing, EISDIR, "это папка, а не файл"},
        {TLoadStatus::Missing, EACCES, "нет доступа к папке с файлом"},
        {TLoadStatus::Missing, ELOOP, "слишком много символических ссылок"},
        {TLoadStatus::Missing, ENAMETOOLONG, "слишком длинное имя"},
        {TLoadStatus::NotRegular, 0, "это не обычный файл"},
        {TLoadStatus::TooLarge, 0, "файл больше 256 МиБ"},
        {TLoadStatus::OpenFailed, EACCES, "нет прав на чтение"},
        {TLoadStatus::OpenFailed, EPERM, "нет прав на чтение"},
        {TLoadStatus::ReadFailed, EIO, "ошибка ввода-вывода"},
        {TLoadStatus::OpenFailed, EMFILE, "открыто слишком много файлов"},
        {TLoadStatus::OpenFailed, ENOMEM, "не хватает памяти"},
        {TLoadStatus::OpenFailed, ETXTBSY, "файл занят"},
        {TLoadStatus::OpenFailed, EROFS, "не удалось открыть (ошибка 30)"},
        {TLoadStatus::ReadFailed, EINVAL, "не удалось прочитать (ошибка 22)"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LoadFailureText({c.Status, c.Error, path}), path + ": " + c.Reason);
    }
    EXPECT_EQ(LoadFailureText({TLoadStatus::Loaded, 0, path}), "");
    EXPECT_STREQ(kCannotOpenFileMessage, "Не могу открыть файл");
}

TEST(LoadFailureText, AFileNameInAnyCodePageReadsAsTyped) {
    struct TCase {
        std::string Name;
        std::string Shown;
    };
    const TCase cases[] = {
        // "База" in UTF-8 stays as it is; in Windows-1251 its bytes are no UTF-8.
        {"/home/u/\xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0/base.kvl", "/home/u/База/base.kvl"},
        {"/home/u/\xC1\xE0\xE7\xE0/base.kvl", "/home/u/\\xC1\\xE0\\xE7\\xE0/base.kvl"},
        // A UTF-8 letter cut short, and a line break that would split the box's line.
        {"/tmp/\xD0/a\nb.kvl", "/tmp/\\xD0/a\\x0Ab.kvl"},
    };
    for (const TCase& c : cases) {
        const TLoadFailure failure{TLoadStatus::OpenFailed, EACCES, c.Name};
        EXPECT_EQ(LoadFailureText(failure), c.Shown + ": нет прав на чтение");
        EXPECT_EQ(LoadFailureMessage(failure),
                  QString::fromUtf8("Не могу открыть файл\n") +
                      QString::fromStdString(c.Shown + ": нет прав на чтение"));
    }
}

} // namespace
