#include "ufrmMain.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Discovery runs this binary during the build, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
