// Install, uninstall and clear data on the apps page.
#include <QFile>
#include <QFileDialog>

#include "adb/apps.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "components/toast_host.h"
#include "dialogs/common/confirmations.h"
#include "state/guarded.h"
#include "components/command_output.h"
#include "pages/apps/apps_page.h"
#include "state/run_job.h"
#include "base/text.h"

namespace tarvintel_ui::pages::apps {
namespace {

using tarvintel_core::AdbOutput;
using tarvintel_core::LogLevel;
using tarvintel_core::Result;

// The default APK picker: a window-modal dialog opened with open(), which deletes itself on close
// and calls on_picked only when a file is chosen. Cancelling calls nothing.
void open_file_dialog(QWidget* from, std::function<void(std::filesystem::path)> on_picked) {
    auto* dialog = new QFileDialog(from->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Android 应用 (*.apk)"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [on_picked = std::move(on_picked)](const QString& file) {
                         // QFile::encodeName gives the name in the local file-system encoding, so
                         // the path's bytes are the ones the OS expects.
                         on_picked(std::filesystem::path(QFile::encodeName(file).toStdString()));
                     });
    dialog->open();
}

// A function-local static holds the current picker, shared by every AppsPage and built with the
// file dialog on first use.
AppsPage::ApkPicker& apk_picker() {
    static AppsPage::ApkPicker picker = open_file_dialog;
    return picker;
}

// The file-name part of the path, invalid bytes replaced; the whole path
// when it has none.
QString install_display_name(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    // Example: "/sdcard/x/a.apk" shows as "a.apk", while "/sdcard/x/" has an empty filename and
    // shows as the whole path.
    return QString::fromStdString(tarvintel_core::text::lenient_utf8(name.empty() ? path.native() : name.native()));
}

QString error_text(const tarvintel_core::CoreError& error) { return QString::fromStdString(error.fmt()); }

void log(LogLevel level, const QString& text) { tarvintel_core::app_log(level, text.toStdString()); }

}  // namespace

// Swaps in a picker and returns the one it replaced so the caller can put it back; an empty picker
// restores the file dialog.
AppsPage::ApkPicker AppsPage::set_apk_picker(ApkPicker picker) {
    ApkPicker previous = std::move(apk_picker());
    apk_picker() = picker ? std::move(picker) : ApkPicker(open_file_dialog);
    return previous;
}

void AppsPage::pick_apk() {
    if (busy_) return;
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    // The serial is captured when the picker opens, so the install goes to that device even if the
    // selection changes before a file is picked.
    apk_picker()(this, guarded(this, [this, serial = *serial](const std::filesystem::path& path) {
                     on_apk_picked(path, serial);
                 }));
}

void AppsPage::on_apk_picked(const std::filesystem::path& path, const std::string& serial) { install_apk(path, serial); }

void AppsPage::install_apk(const std::filesystem::path& path, const std::string& serial) {
    const QString name = install_display_name(path);
    // busy_ stays set until apply_install_result, so pick_apk refuses a second install while this
    // one runs.
    busy_ = true;
    error_.reset();
    set_status(QStringLiteral("正在安装 %1 …").arg(name));
    last_output_.reset();
    refresh();
    tarvintel_core::apps::InstallOptions options;
    // replace is set so picking an APK of a package that is already installed installs over it.
    options.replace = true;
    run_job(this,
            [adb = state_.adb_path.string(), serial, path, options] {
                return tarvintel_core::adb_install(adb, serial, path, options);
            },
            [this, name](Result<AdbOutput> result) { apply_install_result(std::move(result), name); });
}

// There are three outcomes: the job failed and there is no output, adb ran but exited non-zero, or
// it succeeded. Only success clears the error, shows a toast and reloads the list.
void AppsPage::apply_install_result(Result<AdbOutput> result, const QString& name) {
    busy_ = false;
    if (!result) {
        const QString text = QStringLiteral("安装 %1 失败：%2").arg(name, error_text(result.error()));
        error_ = text;
        set_status(QStringLiteral("安装 %1 失败").arg(name), true);
        log(LogLevel::Error, text);
        refresh();
        return;
    }
    // The command's output is kept whatever the exit code, so a failed install still has its text
    // to show.
    last_output_ = std::pair(QStringLiteral("install %1").arg(name), components::command_output_text(*result));
    if (result->exit_code != 0) {
        // The detail takes stderr and falls back to stdout when stderr is blank after trimming.
        // The message is left with only the exit code when both are empty.
        QString detail = QString::fromStdString(result->err).trimmed();
        if (detail.isEmpty()) detail = QString::fromStdString(result->out).trimmed();
        error_ = QStringLiteral("安装 %1 失败（退出码 %2）：%3").arg(name, QString::number(result->exit_code), detail);
        set_status(QStringLiteral("安装 %1 失败").arg(name), true);
        log(LogLevel::Error, QStringLiteral("安装 %1 失败（退出码 %2）").arg(name, QString::number(result->exit_code)));
        refresh();
        return;
    }
    const QString done = QStringLiteral("已安装 %1").arg(name);
    log(LogLevel::Info, done);
    set_status(done);
    error_.reset();
    components::toast(this, components::ToastKind::Success, done);
    reload();
}

void AppsPage::confirm_uninstall(const std::string& package, const QString& display_name) {
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    // The adb path and the serial are captured when the dialog opens, so confirming acts on that
    // device even if the selection changed in between.
    dialogs::confirm_uninstall(this, display_name, QString::fromStdString(package),
                               guarded(this, [this, adb = state_.adb_path.string(), serial = *serial,
                                              package](QWidget*) { on_uninstall_confirmed(adb, serial, package); }));
}

void AppsPage::confirm_clear_data(const std::string& package, const QString& display_name) {
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    dialogs::confirm_clear_app_data(this, display_name,
                                    guarded(this, [this, adb = state_.adb_path.string(), serial = *serial,
                                                   package](QWidget*) { on_clear_data_confirmed(adb, serial, package); }));
}

void AppsPage::on_uninstall_confirmed(const std::string& adb_path, const std::string& serial,
                                      const std::string& package) {
    // reload_after is true so the list is read again and the removed package drops out.
    run_op(QStringLiteral("卸载 %1").arg(QString::fromStdString(package)), true,
           [adb_path, serial, package] { return tarvintel_core::adb_uninstall(adb_path, serial, package, false); });
}

void AppsPage::on_clear_data_confirmed(const std::string& adb_path, const std::string& serial,
                                       const std::string& package) {
    // Clearing data also reloads the list afterwards.
    run_op(QStringLiteral("清除数据 %1").arg(QString::fromStdString(package)), true,
           [adb_path, serial, package] { return tarvintel_core::adb_clear_data(adb_path, serial, package); });
}

void AppsPage::run_op(const QString& title, bool reload_after, OpJob job) {
    // busy_ is set before the job and cleared in apply_op_result; until then the install button
    // and pick_apk refuse new work.
    busy_ = true;
    set_status(title + QStringLiteral("…"));
    last_output_.reset();
    refresh();
    run_job(this, std::move(job), [this, title, reload_after](Result<AdbOutput> result) {
        apply_op_result(std::move(result), title, reload_after);
    });
}

void AppsPage::apply_op_result(Result<AdbOutput> result, const QString& title, bool reload_after) {
    busy_ = false;
    if (!result) {
        // Unlike an install, a failed operation reports only through the status line and the log;
        // error_ is left as it was.
        set_status(QStringLiteral("%1 失败：%2").arg(title, error_text(result.error())), true);
        log(LogLevel::Error, *status_);
        refresh();
        return;
    }
    last_output_ = std::pair(title, components::command_output_text(*result));
    if (result->exit_code != 0) {
        set_status(QStringLiteral("%1 失败（退出码 %2）").arg(title, QString::number(result->exit_code)), true);
        // A non-zero exit is logged as a warning, not an error, and still reloads below when
        // reload_after is set.
        log(LogLevel::Warn, *status_);
    } else {
        set_status(QStringLiteral("%1 完成").arg(title));
    }
    refresh();
    // The reload follows any result that has output, including a non-zero exit; a job error has
    // already returned above without reloading.
    if (reload_after) reload();
}

}  // namespace tarvintel_ui::pages::apps
