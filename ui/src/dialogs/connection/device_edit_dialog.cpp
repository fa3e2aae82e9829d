/*
 * Implements the "编辑设备" dialog for one serial. The constructor builds the widgets from the first
 * history record with that serial, wires the buttons, then sets the disconnect button's
 * visibility. After that, each change of the shared state re-runs refresh. Saving and deleting go
 * through the shared state helpers. Disconnecting runs adb in a background job whose result is
 * reported against the host window, not the dialog.
 */
#include "dialogs/connection/device_edit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "adb/connect_commands.h"
#include "adb/server.h"
#include "components/controls.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/confirmations.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/form_field.h"
#include "dialogs/common/view_dialog.h"
#include "dialogs/connection/trim_optional_pair.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "state/device_refresh.h"
#include "state/run_job.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using components::ToastKind;

// Returns the first device whose serial matches, or null when the serial is not in the history.
// Later records with the same serial never prefill the form.
const tarvintel_core::Device* first_record(const AppState& state, const std::string& serial) {
    for (const tarvintel_core::Device& device : state.devices)
        if (device.serial == serial) return &device;
    return nullptr;
}

// An absent name or group becomes an empty string, so the input starts blank.
QString text_of(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// Returns the bar and hands back its layout through `row`, which stays null until this call. The
// object name matches the style-sheet selector, so only this bar gets the top border.
// WA_StyledBackground lets a plain QWidget paint it. The 8 px top margin keeps the buttons off the
// line.
QWidget* top_bordered_row(QHBoxLayout*& row) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("device-edit-buttons"));
    bar->setAttribute(Qt::WA_StyledBackground);
    theme::set_palette_style_sheet(bar, QStringLiteral("#device-edit-buttons { border-top: 1px solid {border}; }"));
    row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    return bar;
}

}  // namespace

// Order matters: build_ui creates the buttons that connect_signals wires, and refresh needs
// `disconnect_` to exist.
DeviceEditDialog::DeviceEditDialog(AppState& state, std::string serial) : serial_(std::move(serial)), state_(state) {
    build_ui();
    connect_signals();
    refresh();
}

void DeviceEditDialog::open(QWidget* window, AppState& state, std::string serial) {
    open_view_dialog(window, QStringLiteral("编辑设备"), 420, new DeviceEditDialog(state, std::move(serial)));
}

void DeviceEditDialog::build_ui() {
    // With no record for the serial, both inputs start empty and saving creates the values from
    // scratch.
    const tarvintel_core::Device* record = first_record(state_, serial_);
    name_input_ = components::line_field(QStringLiteral("device-edit-name"), record ? text_of(record->name) : QString(),
                                         QStringLiteral("显示名称"));
    group_input_ = components::line_field(QStringLiteral("device-edit-group"),
                                          record ? text_of(record->group) : QString(), QStringLiteral("分组"));
    delete_ = components::push_button(QStringLiteral("device-edit-delete"), QString(), QStringLiteral("删除记录"),
                                      {"danger", true});
    disconnect_ = components::push_button(QStringLiteral("device-edit-disconnect"), QString(),
                                          QStringLiteral("断开连接"), {"danger", true});
    cancel_ = components::push_button(QStringLiteral("device-edit-cancel"), QString(), QStringLiteral("取消"),
                                      {nullptr, true});
    save_ = components::push_button(QStringLiteral("device-edit-save"), QString(), QStringLiteral("保存"),
                                    {"primary", true});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget* serial_field = form_field_text(QStringLiteral("序列号（只读）"), QString::fromStdString(serial_));
    // The last label found inside the field is taken as the value label and set to 13. The guard
    // skips resizing when the field has no label.
    const QList<QLabel*> serial_labels = serial_field->findChildren<QLabel*>();
    if (!serial_labels.isEmpty()) theme::set_text_size(serial_labels.back(), 13);
    column->addWidget(serial_field);
    column->addWidget(form_field(QStringLiteral("显示名称"), name_input_));
    column->addWidget(form_field(QStringLiteral("分组"), group_input_));

    QHBoxLayout* row = nullptr;
    column->addWidget(top_bordered_row(row));
    row->addWidget(delete_);
    row->addWidget(disconnect_);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(save_);

    column->addWidget(components::text_label(QStringLiteral("提示：清空「显示名称」或「分组」将移除对应信息。"), 11,
                                             theme::TextRole::Muted, nullptr, {.wrap = true}));
}

void DeviceEditDialog::connect_signals() {
    // Any change of the shared state re-runs refresh, so the disconnect button follows the device
    // going online or offline while the dialog is open.
    connect(&state_, &AppState::changed, this, [this] { refresh(); });
    set_primary_action(save_);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(delete_, &QPushButton::clicked, this, [this] { confirm_delete(); });
    connect(disconnect_, &QPushButton::clicked, this, [this] { disconnect_device(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { close_dialog_of(this); });
}

// The disconnect button shows only while the serial is online.
void DeviceEditDialog::refresh() { disconnect_->setVisible(state_.is_online(serial_)); }

void DeviceEditDialog::save() {
    // Both inputs go through trim_optional_pair; as the hint below states, an emptied field
    // removes that stored value.
    auto [name, group] = trim_optional_pair(name_input_->text(), group_input_->text());
    // The change stands in memory even when the file cannot be written; the
    // next write of the history catches up.
    edit_device_record(state_, serial_, std::move(name), std::move(group));
    // The silent refresh brings the listing up to date with the edit. The dialog then closes
    // without waiting for it.
    start_refresh(state_, RefreshLog::Silent);
    close_dialog_of(this);
}

// The confirmation and the deletion itself are left to the shared helper, which gets this dialog,
// the state and the serial.
void DeviceEditDialog::confirm_delete() { confirm_delete_device_record(this, state_, serial_); }

void DeviceEditDialog::disconnect_device() {
    // Bound to the window: the toast and the refresh still come when this
    // dialog has been closed meanwhile.
    QWidget* window = dialog_host(this);
    // Guards the state pointer: the refresh in the result handler runs only when AppState still
    // exists.
    QPointer<AppState> shared = &state_;
    run_job(
        window,
        [adb = state_.adb_path.string(), serial = serial_] { return tarvintel_core::adb_disconnect(adb, serial); },
        [window, shared](const tarvintel_core::Result<tarvintel_core::AdbOutput>& result) {
            // judge_disconnect turns either an adb failure or its output into one outcome. Its
            // text becomes the error toast's detail.
            const tarvintel_core::DisconnectOutcome outcome = tarvintel_core::judge_disconnect(result);
            if (outcome.disconnected) {
                components::toast(window, ToastKind::Success, QStringLiteral("已断开连接"));
            } else {
                components::toast(window, ToastKind::Error,
                                  QStringLiteral("断开失败：") + QString::fromStdString(outcome.text));
            }
            if (shared) start_refresh(*shared, RefreshLog::Silent);
        });
}

}  // namespace tarvintel_ui::dialogs
