#pragma once

#include <QWidget>

#include <string>

class QLineEdit;
class QPushButton;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "编辑设备": the display name and group of one remembered device, the
// deletion of its records and an adb disconnect. Everything but the two
// inputs is read from the shared state whenever it changes.
class DeviceEditDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state, std::string serial);

private:
    DeviceEditDialog(AppState& state, std::string serial);

    void build_ui();
    void connect_signals();
    void refresh();

    // Stores the trimmed name and group of the first record of the serial,
    // writes devices.json, refreshes the listing and closes the dialog.
    void save();
    void confirm_delete();
    // adb disconnect in the background; the window reports the outcome.
    void disconnect_device();

    std::string serial_;
    AppState& state_;
    QLineEdit* name_input_ = nullptr;
    QLineEdit* group_input_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
