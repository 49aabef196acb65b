#pragma once

#include <QApplication>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>

// The program's title: the main window's caption and the exception display's.
inline constexpr char kTitle[] = "Квирлан";

// Makes the program's main form; Run calls it once, under the standard exception display.
using TMainFormMaker = std::function<std::unique_ptr<QWidget>()>;

// The application object: the icon, the one main form, and the standard exception
// display for whatever escapes an event handler.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Makes the main form, shows it and runs the loop while it is shown; returns 0 on every
    // path. The form lives until the application object goes.
    int Run(const TMainFormMaker& makeMainForm);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<QWidget> FMainForm;
};

// The running executable's full path, as bytes (by default /proc/self/exe, untouched).
std::string ExeName();

// Gives the executable's path (tests put a folder of their own in its place).
using TExeNameProc = std::function<std::string()>;
// Replaces where ExeName comes from; an empty proc brings back the real one. Returns the
// proc it replaces.
TExeNameProc SetExeNameProc(TExeNameProc proc);

// The standard exception display: the message, with a full stop appended when its last
// byte sorts after '.', in a box captioned with the program's title.
void ShowException(const std::string& message);
std::string ExceptionText(const std::string& message);

// Runs code and shows whatever it throws in the standard exception display; true when
// the code ran to its end.
template <class Code> bool RunShowingExceptions(Code&& code) {
    try {
        code();
        return true;
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unexpected error");
    }
    return false;
}
