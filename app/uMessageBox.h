#pragma once

#include <QString>
#include <functional>

// Shows a modal box with a text and a caption; returns once the user has closed it.
using TMessageBoxProc = std::function<void(const QString& text, const QString& caption)>;

// Replaces how boxes reach the user (tests answer them themselves); an empty proc
// brings back the real box. Returns the proc it replaces.
TMessageBoxProc SetMessageBoxProc(TMessageBoxProc proc);

// A modal box with the text, the caption, the error icon and one OK button.
void ShowMessageBox(const QString& text, const QString& caption);

// The box for errors the program finds itself: caption "Ошибка".
void ErrorBox(const QString& text);
