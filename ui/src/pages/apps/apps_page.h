#pragma once

#include <QString>
#include "pages/deferred_page.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/apps/app_list_delegate.h"
#include "pages/apps/app_list_jobs.h"
#include "pages/apps/app_row.h"
#include "base/result.h"
#include "adb/runner.h"

class QLabel;
class QProgressBar;

namespace tarvintel_ui {
class AppState;
}
namespace tarvintel_ui::components {
class ElidedLabel;
class ErrorBar;
}
namespace tarvintel_ui::dialogs {
class OutputButton;
}

namespace tarvintel_ui::pages::apps {

class AppsContent;
class AppsTopBar;

// The app manager page: the apps of the selected device from the package
// manager, or from the device agent while one runs, with filter tabs, a
// search, install, uninstall, clear data and the detail dialog.
class AppsPage : public DeferredPage {
    Q_OBJECT
public:
    AppsPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

    // Lets the user choose an APK; calls `on_picked` with the path, or never
    // when cancelled. Replaceable (tests); an empty function restores the
    // file dialog. Returns the previous picker.
    using ApkPicker = std::function<void(QWidget* from, std::function<void(std::filesystem::path)> on_picked)>;
    static ApkPicker set_apk_picker(ApkPicker picker);

    void reload();
    void set_filter(AppFilter filter);
    void select_row(const std::string& package);
    void enable_agent();
    void disable_agent();
    void pick_apk();
    void confirm_uninstall(const std::string& package, const QString& display_name);
    void confirm_clear_data(const std::string& package, const QString& display_name);
    void open_detail(const std::string& package);

private:
    using OpJob = std::function<tarvintel_core::Result<tarvintel_core::AdbOutput>()>;

    void build() override;
    void build_ui();
    void connect_signals();
    void refresh();
    void refresh_rows();
    void refresh_status();
    // The status line's text; a failure is drawn in the error colour.
    void set_status(QString text, bool failed = false);

    // The list (apps_page.cpp).
    void on_query_changed(const QString& text);
    void on_device_changed();
    // `adb_filter` is the tab of an adb load, none for an agent load.
    bool is_stale_load(const std::string& serial, std::optional<AppFilter> adb_filter) const;
    void apply_package_list(tarvintel_core::Result<PackageList> result);
    void apply_agent_list(tarvintel_core::Result<AgentList> result);
    void set_rows_from_agent(const AgentList& apps);
    void on_row_action(int index, RowAction action);
    // "请先连接设备" into the error bar when no device is selected.
    std::optional<std::string> require_device();

    // The device agent (apps/apps_agent.cpp).
    void apply_agent_ready(AgentDeployment deployment);
    void apply_agent_failed(const tarvintel_core::CoreError& error);
    void apply_agent_stopped();

    // Install, uninstall and clear data (apps/apps_operations.cpp).
    void on_apk_picked(const std::filesystem::path& path, const std::string& serial);
    void install_apk(const std::filesystem::path& path, const std::string& serial);
    void apply_install_result(tarvintel_core::Result<tarvintel_core::AdbOutput> result, const QString& name);
    void on_uninstall_confirmed(const std::string& adb_path, const std::string& serial, const std::string& package);
    void on_clear_data_confirmed(const std::string& adb_path, const std::string& serial, const std::string& package);
    void run_op(const QString& title, bool reload_after, OpJob job);
    void apply_op_result(tarvintel_core::Result<tarvintel_core::AdbOutput> result, const QString& title,
                         bool reload_after);

    AppState& state_;

    std::optional<std::string> serial_;
    AppFilter filter_ = AppFilter::User;
    QString query_;
    std::vector<AppRow> rows_;
    std::vector<AppRow> agent_rows_;
    bool from_agent_ = false;
    bool loading_ = false;
    bool busy_ = false;
    std::optional<std::string> selected_;
    std::optional<QString> error_;
    std::optional<QString> status_;
    bool status_failed_ = false;
    std::optional<std::pair<QString, QString>> last_output_;
    int shown_count_ = 0;  // rows that pass the search, as last shown

    AppsTopBar* top_bar_ = nullptr;
    QWidget* status_bar_ = nullptr;
    QWidget* progress_box_ = nullptr;
    QProgressBar* progress_ = nullptr;
    components::ElidedLabel* status_label_ = nullptr;
    dialogs::OutputButton* output_button_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    AppsContent* content_ = nullptr;
};

}  // namespace tarvintel_ui::pages::apps
