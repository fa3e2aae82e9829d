#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "adb/power.h"
#include "adb/runner.h"
#include "base/result.h"

class QLabel;
class QPushButton;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

class OutputButton;

// Screen off and wake up run at once; every other action changes what the
// device is doing and asks first.
bool power_action_needs_confirmation(tarvintel_core::PowerAction action);

// "电源管理": the seven power actions for the device selected when an action
// runs. Every click starts its own run; the result that arrives last shows.
class PowerDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit PowerDialog(AppState& state);

    void build_ui();
    QWidget* build_action_row(tarvintel_core::PowerAction action);
    QWidget* build_status_row();
    QWidget* build_footer();
    void refresh();

    void request_action(tarvintel_core::PowerAction action);
    void run_action(tarvintel_core::PowerAction action);
    void apply_result(tarvintel_core::PowerAction action,
                      const tarvintel_core::Result<tarvintel_core::AdbOutput>& result);

    AppState& state_;
    std::optional<QString> status_;
    std::optional<std::pair<QString, QString>> last_output_;  // title, body

    QLabel* hint_ = nullptr;
    std::vector<QPushButton*> action_buttons_;
    QWidget* status_row_ = nullptr;
    QLabel* status_label_ = nullptr;
    OutputButton* view_output_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
