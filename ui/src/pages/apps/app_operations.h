#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "adb/runner.h"
#include "base/result.h"

class QWidget;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::apps {

struct OpStatus;

// Install, uninstall and clear data for the apps page, one at a time: each
// writes its progress and outcome into the page's status and keeps adb's
// output; a failed install also goes to the page's error bar. Confirmations
// and the file picker open over `page`.
class AppOperations : public QObject {
    Q_OBJECT
public:
    // Lets the user choose an APK; calls `on_picked` with the path, or never
    // when cancelled. Replaceable (tests); an empty function restores the
    // file dialog. Returns the previous picker.
    using ApkPicker = std::function<void(QWidget* from, std::function<void(std::filesystem::path)> on_picked)>;
    static ApkPicker set_apk_picker(ApkPicker picker);

    AppOperations(AppState& state, OpStatus& status, QWidget* page);

    void pick_and_install(const std::string& serial);
    void confirm_uninstall(const std::string& serial, const std::string& package, const QString& display_name);
    void confirm_clear_data(const std::string& serial, const std::string& package, const QString& display_name);

signals:
    // The status changed: the page draws it.
    void changed();
    // What the page's error bar shows now (none clears it).
    void error_changed(const std::optional<QString>& error);
    // The apps changed on the device: the page lists them again.
    void reload_wanted();

private:
    using OpJob = std::function<tarvintel_core::Result<tarvintel_core::AdbOutput>()>;

    void install_apk(const std::filesystem::path& path, const std::string& serial);
    void apply_install_result(tarvintel_core::Result<tarvintel_core::AdbOutput> result, const QString& name);
    void run_op(const QString& title, OpJob job);
    void apply_op_result(tarvintel_core::Result<tarvintel_core::AdbOutput> result, const QString& title);

    AppState& state_;
    OpStatus& status_;
    QWidget* page_;
};

}  // namespace tarvintel_ui::pages::apps
