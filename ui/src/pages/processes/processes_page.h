#pragma once

#include <QString>
#include "pages/deferred_page.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"
#include "device/processes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tarvintel_ui {
class AppState;
namespace components {
class BusyButton;
class ElidedLabel;
class ErrorBar;
class ListTable;
}  // namespace components
namespace dialogs {
class OutputButton;
}
}  // namespace tarvintel_ui

namespace tarvintel_ui::pages::processes {

class ProcessModel;

// The processes of the active device as its "ps" lists them, with a memory
// summary from /proc/meminfo; ordered by one of four keys, narrowed by a
// search text; the selected process can be ended or shown in detail.
class ProcessesPage : public DeferredPage {
    Q_OBJECT
public:
    ProcessesPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

    void on_device_changed();
    void reload();
    void set_sort_key(tarvintel_core::processes::ProcessSortKey key);
    void select_row(uint32_t pid);
    void on_search_changed(const QString& text);

    void confirm_kill();
    void open_detail();

    const std::vector<tarvintel_core::processes::ProcessEntry>& rows() const { return rows_; }
    const std::optional<tarvintel_core::processes::MemInfo>& meminfo() const { return meminfo_; }
    std::optional<uint32_t> selected_pid() const { return selected_pid_; }
    tarvintel_core::processes::ProcessSortKey sort_key() const { return sort_key_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& status() const { return status_; }
    bool loading() const { return loading_; }
    bool killing() const { return killing_; }

private:
    struct LoadResult {
        tarvintel_core::Result<std::vector<tarvintel_core::processes::ProcessEntry>> rows;
        tarvintel_core::Result<tarvintel_core::processes::MemInfo> meminfo;
    };

    void build() override;
    void build_ui();
    void build_header_bar();
    void build_action_bar();
    QWidget* build_kill_feedback(QWidget* bar);
    void build_content();
    void connect_signals();
    void refresh();
    void refresh_content(size_t shown_count);
    // The model gets the filtered rows again after rows or query changed.
    void show_rows();

    void clear_list();
    void drop_rows();
    void apply_load_result(const std::string& serial, LoadResult result);
    const tarvintel_core::processes::ProcessEntry* selected_row() const;
    const tarvintel_core::processes::ProcessEntry* selected_row_or_say(const QString& hint);
    // False, with the status line saying why, while the rows are of a device
    // other than the selected one.
    bool rows_match_device_or_say();
    void say_failure(const QString& text);
    void kill_selected(std::string adb, std::string serial, uint32_t pid, std::string name);
    void apply_kill_result(tarvintel_core::Result<tarvintel_core::AdbOutput> result, const QString& command,
                           const std::string& name, uint32_t pid);

    AppState& state_;

    QString query_;
    std::optional<std::string> serial_;
    std::optional<std::string> rows_serial_;  // the device rows_, meminfo_ and selected_pid_ come from
    std::vector<tarvintel_core::processes::ProcessEntry> rows_;
    std::optional<tarvintel_core::processes::MemInfo> meminfo_;
    std::optional<uint32_t> selected_pid_;
    tarvintel_core::processes::ProcessSortKey sort_key_ = tarvintel_core::processes::ProcessSortKey::Pid;
    bool loading_ = false;
    std::optional<QString> error_;
    bool killing_ = false;
    std::optional<QString> status_;
    bool status_failed_ = false;  // drawn in the error colour
    std::optional<std::pair<QString, QString>> output_;

    ProcessModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_input_ = nullptr;
    std::array<QPushButton*, 4> sort_buttons_{};
    components::BusyButton* refresh_ = nullptr;
    QLabel* memory_ = nullptr;
    QPushButton* detail_ = nullptr;
    QPushButton* kill_ = nullptr;
    QWidget* progress_ = nullptr;
    components::ElidedLabel* status_label_ = nullptr;
    dialogs::OutputButton* view_output_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    QStackedWidget* content_ = nullptr;
    components::ListTable* list_ = nullptr;
    QWidget* no_device_ = nullptr;
    QWidget* loading_view_ = nullptr;
    QWidget* no_match_ = nullptr;
    QWidget* empty_ = nullptr;
};

}  // namespace tarvintel_ui::pages::processes
