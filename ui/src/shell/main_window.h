#pragma once

#include <QWidget>

namespace tarvintel_ui::components {
class ToastHost;
}

namespace tarvintel_ui::shell {

class AppShell;

// The one main window: frameless (the shell draws its own title bar), with
// edge resizing and the toast host over the shell.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    AppShell& shell() { return *shell_; }
    components::ToastHost& toasts() { return *toasts_; }

private:
    AppShell* shell_ = nullptr;
    components::ToastHost* toasts_ = nullptr;
};

}  // namespace tarvintel_ui::shell
