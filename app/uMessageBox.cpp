/*
 * Sends every box through one replaceable proc, by default a modal critical box with one OK
 * button.
 */
#include "uMessageBox.h"

#include <QMessageBox>

namespace {

void ModalErrorBox(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.exec();
}

TMessageBoxProc& MessageBoxProc() {
    static TMessageBoxProc proc = ModalErrorBox;
    return proc;
}

} // namespace

TMessageBoxProc SetMessageBoxProc(TMessageBoxProc proc) {
    TMessageBoxProc previous = std::move(MessageBoxProc());
    // An empty proc brings back the default, so the stored proc is never empty when ShowMessageBox
    // calls it.
    MessageBoxProc() = proc ? std::move(proc) : ModalErrorBox;
    return previous;
}

void ShowMessageBox(const QString& text, const QString& caption) {
    MessageBoxProc()(text, caption);
}

void ErrorBox(const QString& text) {
    ShowMessageBox(text, QString::fromUtf8("Ошибка"));
}
