#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "adb/power.h"
#include "adb/runner.h"
#include "base/result.h"
#include "dialogs/controls/key_repeat.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "遥控器": a television remote whose keys send key events to the device
// selected at the moment of the click. The volume and channel keys repeat
// while held; a repeat also stops when the dialog loses focus or closes and
// when the selected device changes.
class VirtualRemoteDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Target {
        std::string adb_path;
        std::string serial;
    };

    explicit VirtualRemoteDialog(AppState& state);

    void build_ui();
    QWidget* key_button(tarvintel_core::RemoteKey key);
    QHBoxLayout* digit_row(tarvintel_core::RemoteKey first, tarvintel_core::RemoteKey second,
                           tarvintel_core::RemoteKey third);
    QWidget* build_middle_block();
    QWidget* build_digit_block();
    QWidget* build_footer();
    void refresh();
    void on_app_state_changed();

    // The adb path and serial fixed for one send or repeat; none (and the
    // error line "请先连接设备") when no device is selected.
    std::optional<Target> selected_target();
    void send_key(tarvintel_core::RemoteKey key);
    void start_key_repeat(tarvintel_core::RemoteKey key);
    void release_key();
    void apply_send_result(tarvintel_core::RemoteKey key,
                           const tarvintel_core::Result<tarvintel_core::AdbOutput>& result);
    void apply_repeat_result(tarvintel_core::RemoteKey key,
                             const tarvintel_core::Result<tarvintel_core::AdbOutput>& result);

    AppState& state_;
    std::optional<QString> error_;
    HeldKey held_key_;
    std::optional<std::string> shown_serial_;

    QLabel* device_line_ = nullptr;
    QLabel* error_line_ = nullptr;
    std::vector<QPushButton*> keys_;
};

}  // namespace tarvintel_ui::dialogs
