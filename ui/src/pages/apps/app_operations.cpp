/*
 * Runs the apps page's install, uninstall and clear-data actions against adb. Each action first
 * writes busy status text into the shared OpStatus, drops the previous output and emits changed.
 * It then runs the adb call through run_job with copied arguments, and a result handler records
 * the outcome, logs it and emits changed. Install also drives the error bar through error_changed.
 * Reload is requested after a successful install, or after uninstall or clear whenever adb ran.
 * The APK picker is one process-wide, replaceable function.
 */
#include "pages/apps/app_operations.h"

#include <QFile>
#include <QFileDialog>

#include <utility>

#include "adb/apps.h"
#include "base/text.h"
#include "components/command_output.h"
#include "components/file_picker.h"
#include "components/toast_host.h"
#include "dialogs/common/confirmations.h"
#include "pages/apps/apps_status_bar.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "store/app_log.h"

namespace tarvintel_ui::pages::apps {
namespace {

using tarvintel_core::AdbOutput;
using tarvintel_core::LogLevel;
using tarvintel_core::Result;

// The default picker opens over the page's window and shows only .apk files. The chosen name is
// converted with QFile::encodeName, so the path carries the file system's local byte encoding.
void open_file_dialog(QWidget* from, std::function<void(std::filesystem::path)> on_picked) {
    QFileDialog* dialog = components::file_picker(from->window(), QString(), QStringLiteral("Android 应用 (*.apk)"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [on_picked = std::move(on_picked)](const QString& file) {
                         on_picked(std::filesystem::path(QFile::encodeName(file).toStdString()));
                     });
    dialog->open();
}

// A function-local static that holds the current picker; it starts out as the file dialog.
AppOperations::ApkPicker& apk_picker() {
    static AppOperations::ApkPicker picker = open_file_dialog;
    return picker;
}

// The file-name part of the path, invalid bytes replaced; the whole path
// when it has none.
QString install_display_name(const std::filesystem::path& path) {
    // For example, "/data/x/app.apk" gives "app.apk". A path whose filename() is empty, such as
    // "/", is shown whole.
    const std::filesystem::path name = path.filename();
    return QString::fromStdString(tarvintel_core::text::lenient_utf8(name.empty() ? path.native() : name.native()));
}

QString error_text(const tarvintel_core::CoreError& error) { return QString::fromStdString(error.fmt()); }

void log(LogLevel level, const QString& text) { tarvintel_core::app_log(level, text.toStdString()); }

}  // namespace

AppOperations::ApkPicker AppOperations::set_apk_picker(ApkPicker picker) {
    // The current picker is moved out so it can be returned. An empty argument puts the file
    // dialog back, so the stored picker is never empty.
    ApkPicker previous = std::move(apk_picker());
    apk_picker() = picker ? std::move(picker) : ApkPicker(open_file_dialog);
    return previous;
}

AppOperations::AppOperations(AppState& state, OpStatus& status, QWidget* page)
    : QObject(page), state_(state), status_(status), page_(page) {}

void AppOperations::pick_and_install(const std::string& serial) {
    apk_picker()(page_,
                 guarded(this, [this, serial](const std::filesystem::path& path) { install_apk(path, serial); }));
}

void AppOperations::install_apk(const std::filesystem::path& path, const std::string& serial) {
    const QString name = install_display_name(path);
    // The busy status is set and the error bar cleared before the job starts, so a stale failure
    // is not shown during the install.
    status_.busy = true;
    emit error_changed(std::nullopt);
    status_.set(QStringLiteral("正在安装 %1 …").arg(name));
    status_.output.reset();
    emit changed();
    tarvintel_core::apps::InstallOptions options;
    options.replace = true;
    run_job(
        this,
        [adb = state_.adb_path.string(), serial, path, options] {
            return tarvintel_core::adb_install(adb, serial, path, options);
        },
        [this, name](Result<AdbOutput> result) { apply_install_result(std::move(result), name); });
}

// Three outcomes. If adb did not run, the error bar shows the core error, no output is kept and an
// Error is logged. A non-zero exit keeps the output and shows the exit code and command words.
// Exit 0 logs and toasts success, clears the error bar and requests a reload. Only the success
// path asks for a reload.
void AppOperations::apply_install_result(Result<AdbOutput> result, const QString& name) {
    status_.busy = false;
    if (!result) {
        const QString text = QStringLiteral("安装 %1 失败：%2").arg(name, error_text(result.error()));
        emit error_changed(text);
        status_.set(QStringLiteral("安装 %1 失败").arg(name), true);
        log(LogLevel::Error, text);
        emit changed();
        return;
    }
    status_.output = std::pair(QStringLiteral("install %1").arg(name), components::command_output_text(*result));
    if (result->exit_code != 0) {
        emit error_changed(QStringLiteral("安装 %1 失败（退出码 %2）：%3")
                               .arg(name, QString::number(result->exit_code), components::command_words(*result)));
        status_.set(QStringLiteral("安装 %1 失败").arg(name), true);
        log(LogLevel::Error, QStringLiteral("安装 %1 失败（退出码 %2）").arg(name, QString::number(result->exit_code)));
        emit changed();
        return;
    }
    const QString done = QStringLiteral("已安装 %1").arg(name);
    log(LogLevel::Info, done);
    status_.set(done);
    emit error_changed(std::nullopt);
    components::toast(page_, components::ToastKind::Success, done);
    emit reload_wanted();
}

void AppOperations::confirm_uninstall(const std::string& serial, const std::string& package,
                                      const QString& display_name) {
    // Nothing runs until the user confirms. Package and serial are captured by value for the later
    // job.
    dialogs::confirm_uninstall(
        page_, display_name, QString::fromStdString(package),
        guarded(this, [this, adb = state_.adb_path.string(), serial, package](QWidget*) {
            run_op(QStringLiteral("卸载 %1").arg(QString::fromStdString(package)),
                   [adb, serial, package] { return tarvintel_core::adb_uninstall(adb, serial, package, false); });
        }));
}

void AppOperations::confirm_clear_data(const std::string& serial, const std::string& package,
                                       const QString& display_name) {
    dialogs::confirm_clear_app_data(
        page_, display_name, guarded(this, [this, adb = state_.adb_path.string(), serial, package](QWidget*) {
            run_op(QStringLiteral("清除数据 %1").arg(QString::fromStdString(package)),
                   [adb, serial, package] { return tarvintel_core::adb_clear_data(adb, serial, package); });
        }));
}

// The shared path for uninstall and clear. Unlike install, it never touches the error bar;
// failures show only in the status.
void AppOperations::run_op(const QString& title, OpJob job) {
    status_.busy = true;
    status_.set(title + QStringLiteral("…"));
    status_.output.reset();
    emit changed();
    run_job(this, std::move(job),
            [this, title](Result<AdbOutput> result) { apply_op_result(std::move(result), title); });
}

// Once adb ran, the list is loaded again, whatever it answered.
void AppOperations::apply_op_result(Result<AdbOutput> result, const QString& title) {
    // If adb failed to run, the status gets the core error and an Error log, and the early return
    // skips the reload. A non-zero exit is logged only as a Warn.
    status_.busy = false;
    if (!result) {
        status_.set(QStringLiteral("%1 失败：%2").arg(title, error_text(result.error())), true);
        log(LogLevel::Error, *status_.text);
        emit changed();
        return;
    }
    status_.output = std::pair(title, components::command_output_text(*result));
    if (result->exit_code != 0) {
        status_.set(QStringLiteral("%1 失败（退出码 %2）").arg(title, QString::number(result->exit_code)), true);
        log(LogLevel::Warn, *status_.text);
    } else {
        status_.set(QStringLiteral("%1 完成").arg(title));
    }
    emit changed();
    emit reload_wanted();
}

}  // namespace tarvintel_ui::pages::apps
