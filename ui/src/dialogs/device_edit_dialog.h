/*
 * Declares the "编辑设备" widget. Because its constructor is private, a widget can only be created
 * through the static open.
 */
#pragma once

#include <QWidget>

#include <string>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "编辑设备".
class DeviceEditDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state, std::string serial);

private:
    explicit DeviceEditDialog(AppState& state);

    AppState& state_;
};

}  // namespace tarvintel_ui::dialogs
