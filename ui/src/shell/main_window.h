#pragma once

#include <QMainWindow>

namespace tarvintel_ui::shell {

inline constexpr const char* kProductName = "OstrelinADB助手";
inline constexpr const char* kProductVersion = "1.0.0";

// The program's main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace tarvintel_ui::shell
