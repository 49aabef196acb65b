#include "uApplication.h"
#include "uCommandLine.h"
#include "ufrmMain.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv)) {
        return *exitCode;
    }
    TApplication application(argc, argv);
    return application.Run([] {
        auto form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        return std::unique_ptr<QWidget>(std::move(form));
    });
}
