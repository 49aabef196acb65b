/*
 * Answers the command line before any window exists, ending with its exit code when it asks to;
 * otherwise runs the application with a main form that uses the named base, if any.
 */
#include "uApplication.h"
#include "uCommandLine.h"
#include "ufrmMain.h"

int main(int argc, char* argv[]) {
    const TCommandLine commandLine = HandleCommandLine(argc, argv);
    if (commandLine.ExitCode) {
        return *commandLine.ExitCode;
    }
    TApplication application(argc, argv);
    return application.Run([&commandLine] {
        auto form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        if (!commandLine.BaseFile.empty()) {
            form->UseBase(commandLine.BaseFile);
        }
        return std::unique_ptr<QWidget>(std::move(form));
    });
}
