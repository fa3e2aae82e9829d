#pragma once

#include <QString>
#include "pages/deferred_page.h"

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "pages/apps/app_list_delegate.h"
#include "pages/apps/app_list_jobs.h"
#include "pages/apps/app_row.h"
#include "pages/apps/apps_status_bar.h"

namespace tarvintel_ui {
class AppState;
}
namespace tarvintel_ui::components {
class ErrorBar;
}

namespace tarvintel_ui::pages::apps {

class AppOperations;
class AppsContent;
class AppsTopBar;

// The app manager page: the apps of the selected device from the package
// manager, or from the device agent while one runs, with filter tabs, a
// search, install, uninstall, clear data and the detail dialog.
class AppsPage : public DeferredPage {
    Q_OBJECT
public:
    AppsPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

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
    void build() override;
    void build_ui();
    void connect_signals();
    void refresh();
    void refresh_rows();

    void on_query_changed(const QString& text);
    void on_device_changed();
    // `adb_filter` is the tab of an adb load, none for an agent load.
    bool is_stale_load(const std::string& serial, std::optional<AppFilter> adb_filter) const;
    void drop_rows();
    void apply_package_list(const std::string& serial, tarvintel_core::Result<PackageList> result);
    void apply_agent_list(const std::string& serial, tarvintel_core::Result<AgentList> result);
    void set_rows_from_agent(const AgentList& apps);
    void on_row_action(int index, RowAction action);
    // "请先连接设备" into the error bar when no device is selected.
    std::optional<std::string> require_device();
    // False, with the status line saying why, while the rows are of a device
    // other than `serial`.
    bool rows_are_of_or_say(const std::string& serial);

    // The device agent.
    void apply_agent_ready(const std::string& serial, AgentDeployment deployment);
    void apply_agent_failed(const tarvintel_core::CoreError& error);
    void apply_agent_stopped();

    AppState& state_;

    std::optional<std::string> serial_;
    std::optional<std::string> rows_serial_;  // the device rows_, agent_rows_ and selected_ come from
    AppFilter filter_ = AppFilter::User;
    QString query_;
    std::vector<AppRow> rows_;
    std::vector<AppRow> agent_rows_;
    bool from_agent_ = false;
    bool loading_ = false;
    bool list_failed_ = false;  // the last list load failed: its error stands in the list's place
    std::optional<std::string> selected_;
    std::optional<QString> error_;
    OpStatus status_;
    int shown_count_ = 0;  // rows that pass the search, as last shown

    AppOperations* operations_ = nullptr;
    AppsTopBar* top_bar_ = nullptr;
    AppsStatusBar* status_bar_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    AppsContent* content_ = nullptr;
};

}  // namespace tarvintel_ui::pages::apps
