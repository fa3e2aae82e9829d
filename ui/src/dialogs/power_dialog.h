/*
 * Declares PowerDialog. Its constructor is private, so outside code creates and shows one only
 * through the static open.
 */
#pragma once

#include <QWidget>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "电源管理".
class PowerDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit PowerDialog(AppState& state);

    // A reference, not a copy: every dialog reads and changes the one AppState.
    AppState& state_;
};

}  // namespace tarvintel_ui::dialogs
