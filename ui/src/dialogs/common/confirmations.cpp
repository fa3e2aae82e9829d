/*
 * Each function fills a fixed Chinese title and message, inserting names with arg, and passes the
 * callback to confirm in danger style through ask. Only the device record confirmation acts on its
 * own, on the shared state and the edit dialog.
 */
#include "dialogs/common/confirmations.h"

#include <QPointer>
#include <QWidget>

#include "dialogs/common/dialog_stack.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "store/app_log.h"

namespace tarvintel_ui::dialogs {
namespace {

using tarvintel_core::LogLevel;

void ask(QWidget* from, const QString& title, const QString& message, ConfirmAction on_confirm) {
    confirm(from, title, message, true, std::move(on_confirm));
}

}  // namespace

void confirm_delete_device_record(QWidget* edit_body, AppState& state, std::string serial) {
    // QPointers guard both the edit body and the state, so a press after either is gone skips that
    // step instead of touching a deleted object.
    QPointer<QWidget> body = edit_body;
    QPointer<AppState> shared = &state;
    ask(edit_body, QStringLiteral("删除设备记录"),
        QStringLiteral("确定删除该设备的本地记录吗？此操作不会影响设备本身。"),
        [body, shared, serial = std::move(serial)](QWidget*) {
            if (shared) delete_device_record(*shared, serial);
            if (body) close_dialog_of(body);
        });
}

void confirm_clear_history(QWidget* from, ConfirmAction on_confirm) {
    ask(from, QStringLiteral("清空设备历史"),
        QStringLiteral("将删除全部设备历史记录（不影响当前连接的设备）。此操作不可撤销。"), std::move(on_confirm));
}

void confirm_clear_logs(QWidget* from, ConfirmAction on_confirm) {
    ask(from, QStringLiteral("清空日志"), QStringLiteral("将删除全部日志文件并清空内存日志。此操作不可撤销。"),
        std::move(on_confirm));
}

void confirm_reset_settings(QWidget* from, std::function<void()> reset_page) {
    ask(from, QStringLiteral("重置设置"), QStringLiteral("将把所有设置恢复为默认值。此操作不可撤销。"),
        [reset_page = std::move(reset_page)](QWidget*) {
            if (reset_page) reset_page();
            tarvintel_core::app_log(LogLevel::Info, "已重置设置");
        });
}

void confirm_power_action(QWidget* from, const QString& label, ConfirmAction on_confirm) {
    ask(from, QStringLiteral("确认电源操作"),
        QStringLiteral("确定要执行「%1」吗？该操作会中断当前设备使用。").arg(label), std::move(on_confirm));
}

void confirm_delete_file(QWidget* from, const QString& name, ConfirmAction on_confirm) {
    ask(from, QStringLiteral("删除确认"), QStringLiteral("确定删除「%1」吗？此操作不可撤销。").arg(name),
        std::move(on_confirm));
}

void confirm_kill_process(QWidget* from, const QString& name, int32_t pid, ConfirmAction on_confirm) {
    ask(from, QStringLiteral("结束进程确认"),
        QStringLiteral("确定要终止进程 %1（PID %2）吗？").arg(name, QString::number(pid)), std::move(on_confirm));
}

void confirm_clear_app_data(QWidget* from, const QString& display_name, ConfirmAction on_confirm) {
    ask(from, QStringLiteral("清除数据确认"),
        QStringLiteral("确定清除「%1」的全部数据与缓存吗？应用会被重置。").arg(display_name), std::move(on_confirm));
}

void confirm_uninstall(QWidget* from, const QString& display_name, const QString& package, ConfirmAction on_confirm) {
    // As with the process name, one arg call fills both the name and the package, so a "%" in the
    // display name stays literal.
    ask(from, QStringLiteral("卸载确认"),
        QStringLiteral("确定卸载「%1」（%2）吗？此操作不可撤销。").arg(display_name, package), std::move(on_confirm));
}

}  // namespace tarvintel_ui::dialogs
