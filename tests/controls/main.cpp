#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Runs without a display, also when test discovery starts it at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
