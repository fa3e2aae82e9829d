#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "base/result.h"

class QLabel;

namespace tarvintel_ui {
class AppState;
namespace components {
class BusyButton;
class Spinner;
}  // namespace components
}  // namespace tarvintel_ui

namespace tarvintel_ui::dialogs {

// "ADB 服务": the adb executable in use and its version, a device refresh and
// a restart of the adb server.
class AdbServiceDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

    // The version line for the answer of "adb version".
    static QString version_text(const tarvintel_core::Result<std::string>& answer);

private:
    explicit AdbServiceDialog(AppState& state);

    void build_ui();
    void connect_signals();
    void refresh();

    // Asks adb for its version once; the answer is dropped when the dialog
    // has been closed meanwhile.
    void query_version();
    void apply_version(const tarvintel_core::Result<std::string>& answer);
    // kill-server, then start-server when that ran; the window reports it.
    void restart_server();
    void finish_restart();

    std::optional<QString> version_;
    AppState& state_;
    bool loading_ = true;
    bool restarting_ = false;

    QLabel* path_ = nullptr;
    QLabel* missing_ = nullptr;
    QWidget* loading_row_ = nullptr;
    QLabel* version_label_ = nullptr;
    components::BusyButton* refresh_ = nullptr;
    components::BusyButton* restart_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
