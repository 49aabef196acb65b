#pragma once

#include <QApplication>
#include <memory>

// Makes the application object that a GUI test binary runs its tests under.
using TTestApplicationProc = std::unique_ptr<QApplication> (*)(int& argc, char** argv);

// Names the binary's application class, from a static initializer of one of its test files:
//     const auto kApplication = SetTestApplicationProc(
//         [](int& argc, char** argv) -> std::unique_ptr<QApplication> { ... });
// Null brings back a plain QApplication. Returns the proc it replaces.
TTestApplicationProc SetTestApplicationProc(TTestApplicationProc proc);
