// The main() of every GUI test binary: a home of the tests' own, the offscreen platform, then
// the application object, then the tests.

#include "GuiTest.h"
#include "ScopedEnv.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<QApplication> PlainApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}

TTestApplicationProc& ApplicationProc() {
    static TTestApplicationProc proc = PlainApplication;
    return proc;
}

} // namespace

TTestApplicationProc SetTestApplicationProc(TTestApplicationProc proc) {
    const TTestApplicationProc previous = ApplicationProc();
    ApplicationProc() = proc != nullptr ? proc : PlainApplication;
    return previous;
}

int main(int argc, char** argv) {
    const TTempDir home;
    UseOwnHome(home.Path().string());
    // Test discovery runs every binary during the build, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QApplication> application = ApplicationProc()(argc, argv);
    return RUN_ALL_TESTS();
}
