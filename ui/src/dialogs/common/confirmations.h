#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/common/confirm.h"

namespace tarvintel_ui {
class AppState;
}

// The confirmations of the program, each with its fixed title and message
// and the danger style. They ask and hand the answer to the caller's
// callback, which does the work and reports it (wrap it with guarded() so a
// closed view is skipped); only the deletion of a device record acts on the
// shared state itself.
namespace tarvintel_ui::dialogs {

// "删除设备记录", from the device edit dialog: removes the records of `serial`
// and saves devices.json, then closes the edit dialog that holds `edit_body`.
void confirm_delete_device_record(QWidget* edit_body, AppState& state, std::string serial);

// "清空设备历史", from the settings page.
void confirm_clear_history(QWidget* from, ConfirmAction on_confirm);

// "清空日志", from the log page.
void confirm_clear_logs(QWidget* from, ConfirmAction on_confirm);

// "重置设置", from the settings page: `reset_page` runs (skipped silently
// when guarded and the page is gone), then "已重置设置" is logged always.
void confirm_reset_settings(QWidget* from, std::function<void()> reset_page);

// "确认电源操作" for the power action labelled `label`.
void confirm_power_action(QWidget* from, const QString& label, ConfirmAction on_confirm);
// "删除确认" for the file or folder `name`.
void confirm_delete_file(QWidget* from, const QString& name, ConfirmAction on_confirm);
// "结束进程确认" for process `name` with id `pid`.
void confirm_kill_process(QWidget* from, const QString& name, int32_t pid, ConfirmAction on_confirm);
// "清除数据确认" for the app shown as `display_name`.
void confirm_clear_app_data(QWidget* from, const QString& display_name, ConfirmAction on_confirm);
// "卸载确认" for the app shown as `display_name` with package `package`.
void confirm_uninstall(QWidget* from, const QString& display_name, const QString& package, ConfirmAction on_confirm);

}  // namespace tarvintel_ui::dialogs
