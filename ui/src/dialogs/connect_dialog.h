/*
 * Declares the 连接设备 body widget, which can be created only through the static open and holds the
 * app state by reference.
 */
#pragma once

#include <QWidget>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "连接设备".
class ConnectDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state, bool start_discovery);

private:
    explicit ConnectDialog(AppState& state);

    AppState& state_;
};

}  // namespace tarvintel_ui::dialogs
