/*
 * Supports installing an APK from the devices page: choosing the file, naming it for messages,
 * giving fixed install options and turning adb's result into a notice and toast. pick_apk_file
 * goes through a replaceable picker held in a function-local static. When that picker is empty, it
 * falls back to a non-blocking file dialog whose answer reaches the callback once. judge_install
 * decides success from the call's error and the exit code alone.
 */
#include "pages/devices/apk_install.h"

#include <QFileDialog>

#include "base/text.h"
#include "base/unicode.h"
#include "components/file_picker.h"

namespace tarvintel_ui::pages::devices {
namespace {

using tarvintel_core::LogLevel;

ApkPicker& current_picker() {
    static ApkPicker picker;
    return picker;
}

void show_file_dialog(QWidget* window, ApkPicked done) {
    QFileDialog* dialog = components::file_picker(window, QString(), QStringLiteral("Android 应用 (*.apk)"));
    // Both dialog handlers must call the same callback, so it is moved into shared ownership that
    // lives as long as either connection.
    auto shared_done = std::make_shared<ApkPicked>(std::move(done));
    // The flag records that a file was delivered, so a rejected signal arriving afterwards cannot
    // hand `done` a second, empty answer.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [shared_done, answered](const QString& file) {
        *answered = true;
        (*shared_done)(std::filesystem::path(file.toStdString()));
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [shared_done, answered] {
        if (!*answered) (*shared_done)(std::nullopt);
    });
    dialog->open();
}

std::string trimmed(const std::string& text) { return std::string(tarvintel_core::unicode::trim(text)); }

}  // namespace

std::string apk_display_name(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    return tarvintel_core::text::lenient_utf8(name.empty() ? path.native() : name.native());
}

tarvintel_core::apps::InstallOptions page_install_options() {
    tarvintel_core::apps::InstallOptions options;
    options.replace = true;
    return options;
}

InstallReport judge_install(const std::string& display_name,
                            const tarvintel_core::Result<tarvintel_core::AdbOutput>& outcome) {
    if (!outcome.ok()) {
        const std::string text = "安装 " + display_name + " 失败：" + outcome.error().fmt();
        return {{LogLevel::Error, text, text}, std::nullopt};
    }
    if (outcome->exit_code != 0) {
        std::string detail = trimmed(outcome->err);
        // A blank stderr falls back to stdout as the detail; for example, exit code 1 with an
        // empty err reports the trimmed out text.
        if (detail.empty()) detail = trimmed(outcome->out);
        // The first notice text names the exit code and the second leaves it out; no toast is
        // given on failure.
        return {{LogLevel::Error,
                 "安装 " + display_name + " 失败（退出码 " + std::to_string(outcome->exit_code) + "）：" + detail,
                 "安装 " + display_name + " 失败：" + detail},
                std::nullopt};
    }
    const std::string text = "已安装 " + display_name;
    return {{LogLevel::Info, text, text}, text};
}

void pick_apk_file(QWidget* window, ApkPicked done) {
    // A non-empty picker installed by set_apk_picker takes precedence. An empty std::function
    // tests false, so setting an empty one brings back the dialog.
    if (current_picker()) current_picker()(window, std::move(done));
    else show_file_dialog(window, std::move(done));
}

ApkPicker set_apk_picker(ApkPicker picker) {
    ApkPicker previous = std::move(current_picker());
    current_picker() = std::move(picker);
    return previous;
}

}  // namespace tarvintel_ui::pages::devices
