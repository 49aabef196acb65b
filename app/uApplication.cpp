#include "uApplication.h"

#include "Desktop.h"
#include "Utcoolini.h"
#include "Version.h"
#include "uBaseLocation.h"
#include "uDisplayText.h"
#include "uLoadFailureText.h"
#include "uMessageBox.h"
#include "uWindowPicture.h"

#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

// The kernel's own bytes, so that a folder name in another code page survives; the
// toolkit's answer (decoded and encoded again) only where the kernel cannot tell.
std::string RunningExeName() {
    std::string path = ExecutablePath();
    if (path.empty()) {
        path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    }
    return path;
}

TExeNameProc& ExeNameProc() {
    static TExeNameProc proc = RunningExeName;
    return proc;
}

void ShowStoreError(const TLoadFailure& failure) {
    ErrorBox(LoadFailureMessage(failure));
}

} // namespace

std::string ExeName() {
    return ExeNameProc()();
}

TExeNameProc SetExeNameProc(TExeNameProc proc) {
    TExeNameProc previous = std::move(ExeNameProc());
    ExeNameProc() = proc ? std::move(proc) : RunningExeName;
    return previous;
}

std::string ExceptionText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + '.';
    }
    return message;
}

void ShowException(const std::string& message) {
    ShowMessageBox(DisplayText(ExceptionText(message)), QString::fromUtf8(kTitle));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title goes on the main window only: as the application's display
    // name, X11 would append it to every box's caption.
    setApplicationName(QStringLiteral("Kvirlan"));
    setApplicationVersion(QString::fromLatin1(kVersion));
    setDesktopFileName(QString::fromLatin1(Desktop::kAppId));
    QIcon icon;
    for (const int size : Desktop::kIconSizes) {
        if (size <= Desktop::kLargestWindowIconSize) {
            icon.addPixmap(
                QPixmap::fromImage(ResourcePicture(QStringLiteral(":/icons/%1.raw").arg(size))));
        }
    }
    setWindowIcon(icon);
    SetShowErrorProc(ShowStoreError);
    // The program speaks Russian, and so do Qt's own texts in it (context menus, standard
    // buttons), whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(qtTexts);
    }
}

TApplication::~TApplication() {
    SetShowErrorProc(nullptr);
    FMainForm.reset();
}

int TApplication::Run(const TMainFormMaker& makeMainForm) {
    RunShowingExceptions([&] {
        FMainForm = makeMainForm();
        FMainForm->show();
        if (FMainForm->isVisible()) {
            exec();
        }
    });
    if (platformName() == QLatin1String("wayland")) {
        // Qt 6.4's Wayland client now and then deadlocks closing its connection (its event
        // thread waits for a reader that is gone). Nothing is left to save and the window
        // goes first, so the program ends here and the system closes the connection.
        FMainForm.reset();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunShowingExceptions([&] { result = QApplication::notify(receiver, event); });
    return result;
}
