// The settings page's actions: choosing the adb executable, opening the data
// folder, clearing the device history and resetting every setting.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <system_error>

#include "store/app_log.h"
#include "state/app_state.h"
#include "components/safe_open.h"
#include "components/toast_host.h"
#include "dialogs/common/confirmations.h"
#include "state/guarded.h"
#include "process/locations.h"
#include "pages/settings/setting_inputs.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settled_input.h"

namespace tarvintel_ui::pages::settings {
namespace {

namespace fs = std::filesystem;

// The error_code overload turns a missing or unreadable folder into false instead of an exception;
// an empty path is rejected before touching the filesystem.
bool is_existing_dir(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// First the stored path's folder, then bin beside the executable. A stored bare name has an empty
// parent and goes straight to the second choice; nullopt leaves the dialog's folder unset.
std::optional<fs::path> SettingsPage::adb_picker_start_dir() const {
    if (settings_.adb_path) {
        const fs::path parent = fs::path(*settings_.adb_path).parent_path();
        if (is_existing_dir(parent)) return parent;
    }
    const fs::path beside_exe = tarvintel_core::exe_dir() / "bin";
    if (is_existing_dir(beside_exe)) return beside_exe;
    return std::nullopt;
}

void SettingsPage::pick_adb_path() {
    // Opened without blocking; every click gets a dialog of its own. A choice
    // made after the page is gone reaches nothing.
    auto* picker = new QFileDialog(window(), QStringLiteral("选择 adb 可执行文件"));
    picker->setObjectName(QStringLiteral("settings-adb-picker"));
    // A new dialog is made per click, so each one deletes itself on close instead of piling up
    // under the window until it closes.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Only one existing file can be chosen. The filter matches every name, so executables without
    // an extension are listed.
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setNameFilter(QStringLiteral("可执行文件 (*)"));
    if (const auto start = adb_picker_start_dir()) picker->setDirectory(QString::fromStdString(start->string()));
    connect(picker, &QFileDialog::fileSelected, this,
            [this](const QString& file) { set_adb_path(fs::path(file.toStdString())); });
    picker->open();
}

// An edit typed before the choice is dropped so its timer cannot later save the older text over
// the chosen path.
void SettingsPage::set_adb_path(const fs::path& path) {
    const QString text = QString::fromStdString(path.string());  // invalid bytes become U+FFFD
    adb_path_input_->setText(text);
    if (adb_path_edits_) (void)adb_path_edits_->take_pending();
    settings_.adb_path = text.toStdString();
    adopt_unedited_keys();
    tarvintel_core::app_log(tarvintel_core::LogLevel::Info, "已设置 adb 路径：" + text.toStdString());
    // The devices are listed again once the new path is written and resolved.
    save_and_apply({QStringLiteral("已设置 adb 路径"), true, true});
}

void SettingsPage::open_config_dir() {
    const fs::path dir = tarvintel_core::data_dir();
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    const QString failure = components::open_local_path_reporting(QString::fromStdString(dir.string()));
    if (!failure.isEmpty()) {
        components::toast(this, components::ToastKind::Error, QStringLiteral("打开配置目录失败：%1").arg(failure));
    }
}

// The dialog receives the shared AppState itself, not the page.
void SettingsPage::open_clear_history_confirm() { dialogs::confirm_clear_history(this, state_); }

void SettingsPage::open_reset_confirm() {
    dialogs::confirm_reset_settings(this, guarded(this, [this] { reset(); }));
}

// Pending edits are dropped before the defaults are set, so save_and_apply cannot fold typed texts
// back in. adopt_unedited_keys is skipped, so every key returns to its default.
void SettingsPage::reset() {
    drop_pending_edits();
    settings_ = tarvintel_core::Settings::defaults();
    accent_invalid_ = false;
    accent_input_->setText(QString());
    font_scale_input_->setText(number_text(settings_.font_scale));
    terminal_font_size_input_->setText(number_text(settings_.terminal_font_size));
    history_days_input_->setText(QString::number(settings_.history_days));
    adb_path_input_->setText(QString());
    save_and_apply({QStringLiteral("设置已重置"), true});
}

}  // namespace tarvintel_ui::pages::settings
