/*
 * Declares a view reachable only through the static open(), because the constructor is private.
 */
#pragma once

#include <QWidget>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "ADB 服务".
class AdbServiceDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit AdbServiceDialog(AppState& state);

    // Held by reference, so the AppState must outlive the view.
    AppState& state_;
};

}  // namespace tarvintel_ui::dialogs
