#pragma once

#include "pages/deferred_page.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;

namespace tarvintel_ui::components {
class ElidedLabel;
}

namespace tarvintel_ui::pages::log {

class LogFileView;

// The viewer of the program's own daily log files: the files of the log
// folder on the left, the tail of the selected one on the right, re-read
// once a second while following. Reads are synchronous: only the tail of a
// file is ever read. Clearing the files runs as a job.
class LogPage : public DeferredPage {
    Q_OBJECT
public:
    static constexpr size_t kLogViewMaxLines = 2000;
    static constexpr int kFollowIntervalMs = 1000;

    explicit LogPage(QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

    // Re-lists the log files, keeps the selection while its file is listed
    // (else today's file, else the newest) and loads it.
    void reload();
    // Selects `name` (also when it is already selected) and loads it.
    void select_file(const std::string& name);
    void set_auto_follow(bool on);
    void open_log_dir();
    void confirm_clear_logs();

    const std::vector<std::string>& files() const { return files_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::optional<std::string>& selected() const { return selected_; }
    uint64_t selected_size() const { return selected_size_; }
    bool auto_follow() const { return auto_follow_; }
    bool following() const { return follow_timer_ != nullptr; }

private:
    void build() override;
    void build_ui();
    QWidget* build_toolbar();
    QWidget* build_file_pane();
    QWidget* build_content();
    void connect_signals();

    void load_selected();
    void auto_refresh_tick();
    // Deletes the log files on the logs' writer thread, which the program's
    // exit finishes; the outcome is shown when it arrives, and dropped when
    // the page is gone by then.
    void clear_logs();
    void on_logs_cleared(const tarvintel_core::Result<void>& cleared);

    void refresh();
    void refresh_file_rows();
    void refresh_content();
    void scroll_content_to_end();

    std::vector<std::string> files_;
    std::vector<std::string> lines_;
    std::optional<std::string> selected_;
    QTimer* follow_timer_ = nullptr;  // present exactly while following
    uint64_t selected_size_ = 0;
    bool auto_follow_ = false;

    components::ElidedLabel* path_label_ = nullptr;
    QCheckBox* follow_switch_ = nullptr;
    LogFileView* file_list_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QPlainTextEdit* content_text_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace tarvintel_ui::pages::log
