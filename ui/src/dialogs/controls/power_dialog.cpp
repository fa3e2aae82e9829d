/*
 * Builds the power dialog and runs its actions. Each button goes through request_action, which
 * asks for confirmation where needed; run_action then starts adb_power on the job pool, and
 * apply_result turns the outcome into a status line and an optional output view. Everything shown
 * comes from status_, last_output_ and the active serial, and refresh() redraws it on every state
 * change and after each step, so those fields must be set before refresh() is called.
 */
#include "dialogs/controls/power_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "components/text_label.h"
#include "dialogs/common/confirmations.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/footer_row.h"
#include "dialogs/common/output_button.h"
#include "dialogs/common/view_dialog.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using tarvintel_core::AdbOutput;
using tarvintel_core::PowerAction;
using tarvintel_core::Result;

// The screen actions first, then the ones that interrupt the device.
constexpr std::array<PowerAction, 7> kDisplayOrder{
    PowerAction::ScreenOff,      PowerAction::WakeUp,           PowerAction::Sleep,    PowerAction::Reboot,
    PowerAction::RebootRecovery, PowerAction::RebootBootloader, PowerAction::PowerOff,
};

// Turns the core's UTF-8 label into text for buttons, object names and messages.
QString label_of(PowerAction action) { return QString::fromUtf8(tarvintel_core::power_action_label(action)); }

}  // namespace

bool power_action_needs_confirmation(PowerAction action) {
    return action != PowerAction::ScreenOff && action != PowerAction::WakeUp;
}

PowerDialog::PowerDialog(AppState& state) : state_(state) {
    build_ui();
    // Buttons enable and disable as a device is selected or dropped elsewhere in the app.
    connect(&state_, &AppState::changed, this, [this] { refresh(); });
    refresh();
}

void PowerDialog::open(QWidget* window, AppState& state) {
    open_view_dialog(window, QStringLiteral("电源管理"), 420, new PowerDialog(state));
}

void PowerDialog::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);
    hint_ = components::text_label(QString(), 12, theme::TextRole::Muted);
    hint_->setObjectName(QStringLiteral("power-hint"));
    root->addWidget(hint_);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // Rows follow kDisplayOrder, not the enum order.
    for (PowerAction action : kDisplayOrder) actions->addWidget(build_action_row(action));
    root->addLayout(actions);
    root->addWidget(build_status_row());
    root->addWidget(build_footer());
}

QWidget* PowerDialog::build_action_row(PowerAction action) {
    const bool dangerous = power_action_needs_confirmation(action);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* button = new QPushButton(label_of(action));
    // The label gives each of the seven buttons its own object name.
    button->setObjectName(QStringLiteral("power-action-") + label_of(action));
    button->setFixedWidth(140);
    // Only actions that need confirmation are marked with the danger variant.
    if (dangerous) button->setProperty("variant", QStringLiteral("danger"));
    connect(button, &QPushButton::clicked, this, [this, action] { request_action(action); });
    // Kept so refresh() can enable or disable every action at once.
    action_buttons_.push_back(button);
    layout->addWidget(button);

    layout->addWidget(dangerous
                          ? components::text_label(QStringLiteral("危险：需二次确认"), 11, theme::TextRole::Danger)
                          : components::text_label(QStringLiteral("安全：可直接执行"), 11, theme::TextRole::Muted));
    layout->addStretch(1);
    return row;
}

QWidget* PowerDialog::build_status_row() {
    status_row_ = new QWidget;
    auto* layout = new QHBoxLayout(status_row_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    status_label_ = components::text_label(QString(), 12, theme::TextRole::Normal);
    status_label_->setObjectName(QStringLiteral("power-status"));
    status_label_->setWordWrap(true);
    view_output_ = new OutputButton(QStringLiteral("power-view-output"));
    layout->addWidget(status_label_, 1);
    layout->addWidget(view_output_);
    return status_row_;
}

QWidget* PowerDialog::build_footer() {
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("power-close"));
    connect(close, &QPushButton::clicked, this, [this] { close_dialog_of(this); });
    return footer_row(close);
}

void PowerDialog::refresh() {
    const bool has_device = state_.active_serial.has_value();
    hint_->setText(has_device ? QStringLiteral("选择要执行的电源操作。") : QStringLiteral("请先连接设备"));
    for (QPushButton* button : action_buttons_) button->setEnabled(has_device);
    // The status row stays hidden until an action has been tried, and the output button shows only
    // when there is output to view.
    status_row_->setVisible(status_.has_value());
    status_label_->setText(status_.value_or(QString()));
    view_output_->setVisible(last_output_.has_value());
    if (last_output_) view_output_->set_output(last_output_->first, last_output_->second);
}

void PowerDialog::request_action(PowerAction action) {
    if (!power_action_needs_confirmation(action)) {
        run_action(action);
        return;
    }
    // Dangerous actions run only from the confirmation's callback, which is wrapped with guarded
    // on this dialog.
    confirm_power_action(this, label_of(action), guarded(this, [this, action](QWidget*) { run_action(action); }));
}

void PowerDialog::run_action(PowerAction action) {
    // Checked again here because the device can go away between a click and its confirmation.
    if (!state_.active_serial) {
        status_ = QStringLiteral("请先连接设备");
        refresh();
        return;
    }
    status_ = QStringLiteral("正在执行「%1」…").arg(label_of(action));
    // Earlier output is dropped so a new run never shows the previous run's output.
    last_output_.reset();
    refresh();
    // The adb path and serial are copied when the run starts, so a later change of device does not
    // redirect it.
    run_job(
        this,
        [adb = state_.adb_path.string(), serial = *state_.active_serial, action] {
            return tarvintel_core::adb_power(adb, serial, action);
        },
        [this, action](const Result<AdbOutput>& result) { apply_result(action, result); });
}

void PowerDialog::apply_result(PowerAction action, const Result<AdbOutput>& result) {
    const QString label = label_of(action);
    // A run that could not be made shows the error both in the status and as the output to view.
    if (!result) {
        const QString error = QString::fromStdString(result.error().fmt());
        status_ = QStringLiteral("「%1」执行失败：%2").arg(label, error);
        last_output_ = std::pair{QStringLiteral("%1 错误").arg(label), error};
        refresh();
        return;
    }
    // A nonzero exit code still counts as failure: exit 1 gives the status=1 message.
    status_ = result->exit_code == 0
                  ? QStringLiteral("「%1」已执行").arg(label)
                  : QStringLiteral("「%1」执行失败（status=%2）").arg(label, QString::number(result->exit_code));
    const QString body = QString::fromStdString(result->combined_text());
    // Empty combined output hides the output button rather than offering an empty view.
    if (body.isEmpty()) {
        last_output_.reset();
    } else {
        last_output_ = std::pair{QStringLiteral("%1 输出").arg(label), body};
    }
    refresh();
}

}  // namespace tarvintel_ui::dialogs
