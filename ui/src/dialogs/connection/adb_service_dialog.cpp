/*
 * Shows the adb executable in use, whether it resolves and its version, with buttons to refresh
 * devices and restart the adb server. Every visible part is set from members in refresh(), which
 * runs on construction, on each AppState::changed and after each job step. open() builds the body,
 * starts the version query, then hands the body to open_view_dialog. The version job is tied to
 * the body, while the restart job is tied to the host window and reaches the body only through a
 * QPointer.
 */
#include "dialogs/connection/adb_service_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "adb/server.h"
#include "components/busy_button.h"
#include "components/loading.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/view_dialog.h"
#include "state/adb_lookup.h"
#include "state/app_state.h"
#include "state/device_refresh.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using components::ToastKind;
using tarvintel_core::LogLevel;

// kill-server, and start-server only when kill-server ran.
tarvintel_core::Result<void> restart_adb_server(const std::string& adb) {
    // A failed kill-server is returned as it is, and start-server never runs after it.
    tarvintel_core::Result<void> killed = tarvintel_core::adb_kill_server(adb);
    if (!killed.ok()) return killed;
    return tarvintel_core::adb_start_server(adb);
}

// state is null when the AppState is gone before the job ends; the log line and toast still happen
// and only the device refresh is skipped.
void report_restart(QWidget* window, AppState* state, const tarvintel_core::Result<void>& result) {
    if (result.ok()) {
        if (state != nullptr) start_refresh(*state, RefreshLog::Silent);
        tarvintel_core::app_log(LogLevel::Info, "已重启 ADB 服务");
        components::toast(window, ToastKind::Success, QStringLiteral("已重启 ADB 服务"));
        return;
    }
    const std::string message = result.error().fmt();
    tarvintel_core::app_log(LogLevel::Error, "重启 ADB 服务失败：" + message);
    components::toast(window, ToastKind::Error, QStringLiteral("重启失败：") + QString::fromStdString(message));
}

}  // namespace

AdbServiceDialog::AdbServiceDialog(AppState& state) : state_(state) {
    build_ui();
    connect_signals();
    refresh();
}

void AdbServiceDialog::open(QWidget* window, AppState& state) {
    auto* dialog = new AdbServiceDialog(state);
    // The query starts before the body sits in a dialog; run_job takes the body as its context.
    dialog->query_version();
    open_view_dialog(window, QStringLiteral("ADB 服务"), 460, dialog);
}

// Three cases: an adb error gives 获取版本失败： followed by its text, an empty answer gives a fixed
// notice, and anything else is shown verbatim.
QString AdbServiceDialog::version_text(const tarvintel_core::Result<std::string>& answer) {
    if (!answer.ok()) return QStringLiteral("获取版本失败：") + QString::fromStdString(answer.error().fmt());
    if (answer->empty()) return QStringLiteral("adb 未返回版本信息");
    return QString::fromStdString(*answer);
}

void AdbServiceDialog::build_ui() {
    // Margins are zero because the view dialog frame already adds its own margin around the body.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* path_block = new QVBoxLayout;
    path_block->setSpacing(4);
    path_block->addWidget(
        components::text_label(QStringLiteral("adb 路径"), 12, theme::TextRole::Muted, nullptr, {.wrap = true}));
    path_ = components::text_label(QString(), 12, theme::TextRole::Normal, nullptr, {.wrap = true});
    path_->setObjectName(QStringLiteral("adb-path"));
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path_block->addWidget(path_);
    column->addLayout(path_block);

    missing_ =
        components::text_label(QStringLiteral("未找到 adb 可执行文件，请检查安装或设置 TARVINTEL_ADB 环境变量。"), 12,
                               theme::TextRole::Danger, nullptr, {.wrap = true});
    missing_->setObjectName(QStringLiteral("adb-missing"));
    column->addWidget(missing_);

    loading_row_ = new QWidget;
    loading_row_->setObjectName(QStringLiteral("adb-version-loading"));
    auto* loading = new QHBoxLayout(loading_row_);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new components::Spinner);
    loading->addWidget(
        components::text_label(QStringLiteral("正在获取版本…"), 12, theme::TextRole::Muted, nullptr, {.wrap = true}),
        1);
    column->addWidget(loading_row_);

    version_label_ = components::text_label(QString(), 12, theme::TextRole::Muted, nullptr, {.wrap = true});
    version_label_->setObjectName(QStringLiteral("adb-version"));
    version_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version_label_);

    refresh_ = new components::BusyButton(QStringLiteral("adb-refresh"), QStringLiteral("刷新设备"),
                                          QStringLiteral("refresh-cw"));
    restart_ = new components::BusyButton(QStringLiteral("adb-restart"), QStringLiteral("重启 ADB 服务"),
                                          QStringLiteral("play"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(refresh_);
    buttons->addWidget(restart_);
    column->addLayout(buttons);
}

void AdbServiceDialog::connect_signals() {
    // Each connection uses this as its context, so the AppState::changed link ends when the body
    // is deleted.
    connect(&state_, &AppState::changed, this, [this] { refresh(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { start_refresh(state_, RefreshLog::Silent); });
    connect(restart_, &QPushButton::clicked, this, [this] { restart_server(); });
}

void AdbServiceDialog::refresh() {
    // toNativeSeparators shows the platform's separators. The missing notice comes from calling
    // resolve_adb_path() again on each refresh, not from the stored path.
    path_->setText(QDir::toNativeSeparators(QString::fromStdString(state_.adb_path.string())));
    missing_->setVisible(!resolve_adb_path().has_value());
    // The spinner row and the version label are never shown together; the label shows empty text
    // until apply_version sets version_.
    loading_row_->setVisible(loading_);
    version_label_->setVisible(!loading_);
    version_label_->setText(version_.value_or(QString()));
    restart_->set_busy(restarting_);
}

void AdbServiceDialog::query_version() {
    loading_ = true;
    refresh();
    // The worker gets its own copy of the path; the completion hands the answer to apply_version
    // on this body.
    run_job(
        this, [adb = state_.adb_path.string()] { return tarvintel_core::adb_version(adb); },
        [this](const tarvintel_core::Result<std::string>& answer) { apply_version(answer); });
}

void AdbServiceDialog::apply_version(const tarvintel_core::Result<std::string>& answer) {
    loading_ = false;
    version_ = version_text(answer);
    refresh();
}

void AdbServiceDialog::restart_server() {
    // restarting_ keeps the restart button busy until finish_restart clears it.
    restarting_ = true;
    refresh();
    // Bound to the window: a restart outlives a closed dialog and still
    // logs, toasts and refreshes.
    QWidget* window = dialog_host(this);
    // The QPointers let the completion check whether the body and the state still exist. A closed
    // dialog skips finish_restart, but report_restart still logs and toasts over the window.
    QPointer<AdbServiceDialog> dialog = this;
    QPointer<AppState> shared = &state_;
    run_job(
        window, [adb = state_.adb_path.string()] { return restart_adb_server(adb); },
        [window, dialog, shared](const tarvintel_core::Result<void>& result) {
            if (dialog) dialog->finish_restart();
            report_restart(window, shared.data(), result);
        });
}

void AdbServiceDialog::finish_restart() {
    restarting_ = false;
    refresh();
}

}  // namespace tarvintel_ui::dialogs
