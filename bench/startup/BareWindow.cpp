// Yardsticks for start-up time: a bare Qt window of the main window's size,
// and with "text" as its argument the same window with one line of text, which
// pays the font set-up that any window with words in it pays.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setFixedSize(270, 350);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        auto* label = new QLabel(QStringLiteral("Квирлан"), &window);
        label->adjustSize();
    }
    window.show();
    return application.exec();
}
