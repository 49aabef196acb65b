#include "uApplication.h"
#include "uCommandLine.h"

int main(int argc, char* argv[]) {
    const TCommandLine commandLine = HandleCommandLine(argc, argv);
    if (commandLine.ExitCode) {
        return *commandLine.ExitCode;
    }
    TApplication application(argc, argv);
    return application.Run(commandLine.BaseFile);
}
