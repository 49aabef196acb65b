#include "uApplication.h"
#include "uCommandLine.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv)) {
        return *exitCode;
    }
    TApplication application(argc, argv);
    return application.Run();
}
