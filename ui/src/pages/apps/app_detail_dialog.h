#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "device/apps.h"
#include "pages/apps/app_detail_jobs.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {
class OutputButton;
}

namespace tarvintel_ui::pages::apps {

// The body of the "应用详情" dialog: one app of the device it was opened for,
// with its version, uid and the permissions it requests, each with a switch
// that grants or revokes it. Reads the agent session and the adb path of
// AppState afresh for every load and change; the device never changes.
class AppDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 520;

    // Creates the view, starts its first load and opens it in a dialog over
    // the window of `from`. Returns the view.
    static AppDetail* open(QWidget* from, AppState& state, std::string serial, std::string package);

    AppDetail(AppState& state, std::string serial, std::string package, QWidget* parent = nullptr);

    void load_permissions();
    void set_permission(const std::string& name, bool grant);

private:
    void build_ui();
    void refresh();
    void rebuild_permission_rows();
    void initial_load();
    // The running agent when it is this dialog's device's; after a change of
    // device the agent in AppState belongs to another one.
    std::optional<AgentSession> agent_of_this_device() const;
    void apply_details(tarvintel_core::Result<AppDetailData> result);
    void apply_permission_result(tarvintel_core::Result<PermissionChange> result, const std::string& name, bool grant);
    void on_permission_switch(size_t index);
    QWidget* permission_row(const tarvintel_core::apps::PermissionState& permission, size_t index);

    AppState& state_;
    const std::string serial_;
    const std::string package_;
    std::optional<std::string> version_name_;
    std::optional<uint64_t> version_code_;
    std::optional<uint32_t> uid_;
    std::vector<tarvintel_core::apps::PermissionState> permissions_;
    bool loading_ = true;
    bool busy_ = false;
    std::optional<QString> error_;
    std::optional<QString> status_;
    std::optional<std::pair<QString, QString>> last_output_;

    QLabel* version_ = nullptr;
    QLabel* uid_label_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* loading_row_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* list_area_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* error_label_ = nullptr;
    QWidget* status_row_ = nullptr;
    QLabel* status_label_ = nullptr;
    dialogs::OutputButton* output_button_ = nullptr;
};

}  // namespace tarvintel_ui::pages::apps
