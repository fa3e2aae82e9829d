#pragma once

#include <QApplication>

#include <memory>

namespace tarvintel_app {

// Creates the Qt application. When Qt can reach no window system (no
// display, or one that no platform plugin can open) it would abort with its
// list of plugins; instead the program prints "Failed to open window" with
// Qt's reason on the next line and exits with status 1. Qt's other messages
// of that moment are held back to give the reason, and passed on unchanged
// once the application exists.
std::unique_ptr<QApplication> create_application(int& argc, char** argv);

}  // namespace tarvintel_app
