#pragma once

#include <QStringList>
#include "pages/deferred_page.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "scrcpy/error.h"
#include "scrcpy/process.h"
#include "store/mirror_settings.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::mirror {

// "投屏": starts and stops the mirroring child of the selected device, shows
// the tool's version, the running time, the child's output and the last
// failure. Owns at most one child; dropping the page stops it.
class MirrorPage : public DeferredPage {
    Q_OBJECT
public:
    static constexpr int kMaxLogLines = 2000;
    static constexpr int kPollMs = 200;

    MirrorPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);
    ~MirrorPage() override;

    // The handlers behind the buttons, and the poll (tests drive them).
    void open_settings();
    void start_mirror();
    void stop_mirror();
    void view_output();
    void clear_log();
    void apply_settings(const tarvintel_core::MirrorSettings& settings);
    void poll_process();

    const QStringList& log_lines() const { return log_lines_; }
    const tarvintel_core::MirrorSettings& settings() const { return settings_; }
    const std::optional<QString>& error() const { return error_; }
    bool running() const { return process_.has_value(); }

private:
    using ExitOutput = std::pair<QString, QString>;  // title, body

    void build() override;
    void build_ui();
    QWidget* build_header();
    QWidget* build_status_bar();
    QWidget* build_log_header();
    QWidget* build_log();
    void connect_signals();

    void probe_version();
    void apply_version(const scrcpy::process::ScrcpyResult<std::string>& result);
    void handle_exit(std::optional<int32_t> code, const std::vector<std::string>& output);
    void push_log(const QString& line);
    void scroll_log_to_end();

    void refresh();
    void refresh_header();
    void refresh_status();
    void refresh_error();
    void refresh_log();
    QString version_text() const;

    AppState& state_;
    std::optional<scrcpy::process::ScrcpyProcess> process_;
    QStringList log_lines_;
    QStringList unshown_lines_;    // appended since the log view last caught up
    bool log_view_stale_ = false;  // the view must be rebuilt from log_lines_
    tarvintel_core::MirrorSettings settings_;
    std::optional<QString> error_;
    std::optional<std::filesystem::path> scrcpy_path_;
    std::optional<QString> version_;
    std::optional<ExitOutput> exit_output_;
    std::optional<std::chrono::steady_clock::time_point> started_at_;
    bool version_probing_ = false;

    QLabel* device_ = nullptr;
    QLabel* version_badge_ = nullptr;
    QPushButton* settings_button_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* status_dot_ = nullptr;
    QLabel* status_text_ = nullptr;
    QVBoxLayout* error_slot_ = nullptr;
    QWidget* error_bar_ = nullptr;
    QLabel* log_count_ = nullptr;
    QPushButton* clear_log_ = nullptr;
    QStackedWidget* log_stack_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTimer* poll_timer_ = nullptr;
};

}  // namespace tarvintel_ui::pages::mirror
