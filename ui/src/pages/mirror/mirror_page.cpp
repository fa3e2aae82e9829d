/*
 * Runs one scrcpy child for the device selected in AppState and shows its state on a page whose
 * widgets DeferredPage builds now or later. start_mirror spawns the child and starts a 200 ms
 * timer; poll_process drains new output lines into push_log and, once the child has stopped,
 * passes its exit code and output to handle_exit. Every handler changes page fields (process_,
 * error_, exit_output_, started_at_, the log buffers) and then calls refresh, which redraws
 * header, status, error bar and log only after build has run. Log lines live in two buffers, so
 * the view can either append just what is new or be rebuilt when marked stale.
 */
#include "pages/mirror/mirror_page.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/controls.h"
#include "components/error_bar.h"
#include "components/save_error.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/output_dialog.h"
#include "pages/mirror/mirror_settings_dialog.h"
#include "process/locations.h"
#include "scrcpy/args.h"
#include "scrcpy/locate.h"
#include "scrcpy/version.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "state/start_queue.h"
#include "state/store_writers.h"
#include "store/app_log.h"
#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::mirror {
namespace {

using tarvintel_core::LogLevel;
namespace launcher = scrcpy::process;

// Forwards a page message to the core application log as a std::string.
void log_line(LogLevel level, const QString& text) { tarvintel_core::app_log(level, text.toStdString()); }

// A fixed-height row with 1 rem side padding and a bottom border.
QWidget* bar_row(const char* id, int height, QHBoxLayout*& row) {
    // The id is both the object name and the selector, so the bottom border applies to this frame
    // only and not to frames nested inside it.
    auto* bar = new QFrame;
    bar->setObjectName(QString::fromLatin1(id));
    bar->setFixedHeight(height);
    theme::set_palette_style_sheet(
        bar,
        QStringLiteral("QFrame#%1 { border: none; border-bottom: 1px solid {border}; }").arg(QString::fromLatin1(id)));
    // The row is handed back through the reference for the caller to fill; the bar owns the
    // layout.
    row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    return bar;
}

// An empty line still takes a row of its own.
QString shown_line(const QString& line) { return line.isEmpty() ? QStringLiteral(" ") : line; }

// Passes each line through shown_line before joining with newlines, so an empty line between two
// messages still shows as its own row; an empty list yields an empty string.
QString joined_for_view(const QStringList& lines) {
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) shown.push_back(shown_line(line));
    return shown.join(QLatin1Char('\n'));
}

// Copies each std::string into a QString, decoded as UTF-8, in the same order; reserving first
// avoids regrowth.
QStringList to_qt_lines(const std::vector<std::string>& lines) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines) result.push_back(QString::fromStdString(line));
    return result;
}

// Hint for the not-found dialog: the executable name, the bin folder under the data directory, and
// the TARVINTEL_SCRCPY override.
QString not_found_hint() {
    const QString bin = QString::fromStdString((tarvintel_core::data_dir() / "bin").string());
    return QStringLiteral("未找到 scrcpy 可执行文件。请将 %1 放到 %2/，或设置环境变量 TARVINTEL_SCRCPY 指向它。")
        .arg(QString::fromLatin1(tarvintel_core::kScrcpyExecutable), bin);
}

}  // namespace

// Settings are loaded and the executable is located before any widget exists; if loading set
// something aside, its message goes to toast_when_up as an info toast.
MirrorPage::MirrorPage(AppState& state, QWidget* parent, PageBuild build) : DeferredPage(build, parent), state_(state) {
    setObjectName(QStringLiteral("mirror-page"));
    std::optional<std::string> set_aside;
    settings_ = tarvintel_core::MirrorSettings::load(tarvintel_core::data_dir(), &set_aside);
    if (set_aside) components::toast_when_up(this, components::ToastKind::Info, QString::fromStdString(*set_aside));
    scrcpy_path_ = launcher::locate();
    // The timer is parented to the page and is started only by a successful start_mirror.
    poll_timer_ = new QTimer(this);
    connect(poll_timer_, &QTimer::timeout, this, [this] { poll_process(); });
    // The device text follows the selection; the page never writes the state.
    connect(&state_, &AppState::changed, this, [this] { refresh_header(); });
    // The version probe (only if an executable was found) and the first refresh go through
    // start_soon rather than running inside the constructor.
    build_when_due();
    start_soon(this, [this] {
        if (scrcpy_path_) probe_version();
        refresh();
    });
}

// Builds the widgets, connects the buttons and does the first full refresh; every refresh before
// this returns early at its built() check.
void MirrorPage::build() {
    build_ui();
    connect_signals();
    log_view_stale_ = true;  // lines may have come before the view
    refresh();
}

// An idle page has no process_ to stop; a running child is stopped before the optional member
// itself is destroyed.
MirrorPage::~MirrorPage() {
    if (process_) process_->stop();
}

// Stacks header, status bar, error slot, log header and log; only the log has a stretch factor, so
// it takes any extra height.
void MirrorPage::build_ui() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(build_header());
    column->addWidget(build_status_bar());
    // Starts empty; refresh_error adds and removes the error bar here, placing it between the
    // status bar and the log.
    error_slot_ = new QVBoxLayout;
    error_slot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(error_slot_);
    column->addWidget(build_log_header());
    column->addWidget(build_log(), 1);
}

// Title, selected device and version badge on the left; settings, start and stop pushed right by
// the stretch. refresh_header keeps exactly one of start and stop visible.
QWidget* MirrorPage::build_header() {
    QHBoxLayout* row = nullptr;
    QWidget* bar = bar_row("mirror-header", 48, row);
    row->addWidget(components::text_label(QStringLiteral("投屏"), 15, theme::TextRole::Normal));
    device_ = components::text_label(QString(), 12, theme::TextRole::Muted);
    device_->setObjectName(QStringLiteral("mirror-device"));
    row->addWidget(device_);
    version_badge_ = components::text_label(QString(), 11, theme::TextRole::Muted);
    version_badge_->setObjectName(QStringLiteral("mirror-version"));
    theme::set_palette_style_sheet(version_badge_,
                                   QStringLiteral("QLabel#mirror-version { background: {muted}; padding: 4px 8px;"
                                                  " border-radius: 6px; }"));
    row->addWidget(version_badge_, 0, Qt::AlignVCenter);  // as tall as its text, not the bar
    row->addStretch(1);
    settings_button_ = components::push_button(QStringLiteral("mirror-open-settings"), QStringLiteral("settings"),
                                               QStringLiteral("设置"), {nullptr, false, 12});
    start_ = components::push_button(QStringLiteral("mirror-start"), QStringLiteral("play"), QStringLiteral("开始投屏"),
                                     {"primary", false, 12});
    stop_ = components::push_button(QStringLiteral("mirror-stop"), QStringLiteral("square"), QStringLiteral("停止投屏"),
                                    {"danger", false, 12});
    row->addWidget(settings_button_);
    row->addWidget(start_);
    row->addWidget(stop_);
    return bar;
}

// An 8x8 label whose colour and rounding are set by refresh_status.
QWidget* MirrorPage::build_status_bar() {
    QHBoxLayout* row = nullptr;
    QWidget* bar = bar_row("mirror-status-bar", 36, row);
    status_dot_ = new QLabel;
    status_dot_->setObjectName(QStringLiteral("mirror-status-dot"));
    status_dot_->setFixedSize(8, 8);
    row->addWidget(status_dot_);
    status_text_ = components::text_label(QString(), 12, theme::TextRole::Muted);
    status_text_->setObjectName(QStringLiteral("mirror-status"));
    row->addWidget(status_text_);
    row->addStretch(1);
    return bar;
}

// Line count on the left, clear button on the right.
QWidget* MirrorPage::build_log_header() {
    QHBoxLayout* row = nullptr;
    QWidget* bar = bar_row("mirror-log-header", 34, row);
    log_count_ = components::text_label(QString(), 12, theme::TextRole::Muted);
    log_count_->setObjectName(QStringLiteral("mirror-log-count"));
    row->addWidget(log_count_);
    row->addStretch(1);
    clear_log_ = components::push_button(QStringLiteral("mirror-clear-log"), QStringLiteral("delete"),
                                         QStringLiteral("清空日志"), {"ghost", false, 12});
    theme::set_text_size(clear_log_, 11);
    row->addWidget(clear_log_);
    return bar;
}

// Stack index 0 is the empty hint and index 1 the text view; refresh_log picks index 0 only while
// log_lines_ is empty.
QWidget* MirrorPage::build_log() {
    log_stack_ = new QStackedWidget;
    log_stack_->setMinimumHeight(0);
    auto* hint =
        components::text_label(QStringLiteral("暂无日志；点击「开始投屏」启动 scrcpy。"), 12, theme::TextRole::Muted);
    hint->setObjectName(QStringLiteral("mirror-log-empty"));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->setContentsMargins(12, 12, 12, 12);
    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("mirror-log"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view drops its oldest blocks beyond kMaxLogLines, the same cap push_log puts on
    // log_lines_.
    log_->setMaximumBlockCount(kMaxLogLines);
    log_->setFrameShape(QFrame::NoFrame);
    log_->document()->setDocumentMargin(12);
    // System fixed-width font at 12 px, so output columns line up.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    log_->setFont(mono);
    log_stack_->addWidget(hint);
    log_stack_->addWidget(log_);
    return log_stack_;
}

void MirrorPage::connect_signals() {
    connect(settings_button_, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(start_, &QPushButton::clicked, this, [this] { start_mirror(); });
    connect(stop_, &QPushButton::clicked, this, [this] { stop_mirror(); });
    connect(clear_log_, &QPushButton::clicked, this, [this] { clear_log(); });
}

// The lambda captures a copy of the path rather than reading scrcpy_path_ later; apply_version
// receives the result. Until then version_text shows the probing text.
void MirrorPage::probe_version() {
    version_probing_ = true;
    run_job(
        this, [path = *scrcpy_path_] { return launcher::probe_version(path); },
        [this](launcher::ScrcpyResult<std::string> result) { apply_version(result); });
}

// On failure version_ stays empty and the message becomes the page error; either way refresh
// redraws the badge, which then reads 版本未知 because a path exists.
void MirrorPage::apply_version(const launcher::ScrcpyResult<std::string>& result) {
    version_probing_ = false;
    if (result.ok()) {
        version_ = QString::fromStdString(result.value());
    } else {
        error_ = QStringLiteral("scrcpy 版本探测失败：") + QString::fromStdString(result.error().fmt());
    }
    refresh();
}

// The dialog gets a copy of the current settings; the save callback is wrapped by guarded with
// this page.
void MirrorPage::open_settings() {
    MirrorSettingsDialog::open(this, settings_,
                               guarded(this, [this](const tarvintel_core::MirrorSettings& s) { apply_settings(s); }));
}

// New settings apply from the next start, because build_args is only called in start_mirror; a
// running child keeps the arguments it was started with.
void MirrorPage::apply_settings(const tarvintel_core::MirrorSettings& settings) {
    settings_ = settings;
    // Written off the UI thread; a failed write keeps the new options for this run.
    run_on_writer(
        store_writer(StoreFile::Mirror), this,
        [settings, dir = tarvintel_core::data_dir()] { return settings.save(dir); },
        [this](const tarvintel_core::Result<void>& saved) {
            // A failed save is reported here under the 投屏设置 label.
            components::report_save_error(this, QStringLiteral("投屏设置"), saved);
        });
    refresh();
}

// Returns at once while a child runs, so repeated clicks never spawn a second one. Each failure
// below sets error_, writes the app log and refreshes without adding to the page log.
void MirrorPage::start_mirror() {
    if (process_) return;
    // The serial is copied, so later selection changes do not affect this launch.
    const std::optional<std::string> serial = state_.active_serial;
    if (!serial) {
        error_ = QStringLiteral("请先连接设备");
        log_line(LogLevel::Warn, QStringLiteral("启动投屏失败：未选择设备"));
        refresh();
        return;
    }
    // Locates again when the constructor found nothing, so an executable added after startup is
    // picked up.
    if (!scrcpy_path_) scrcpy_path_ = launcher::locate();
    if (!scrcpy_path_) {
        error_ = QStringLiteral("未找到 scrcpy 可执行文件");
        log_line(LogLevel::Error, QStringLiteral("启动投屏失败：未找到 scrcpy 可执行文件"));
        dialogs::open_output_dialog(this, QStringLiteral("未找到 scrcpy"), not_found_hint());
        refresh();
        return;
    }
    const std::vector<std::string> args = launcher::build_args(*serial, settings_);
    auto spawned = launcher::spawn(*scrcpy_path_, args);
    if (!spawned) {
        error_ = QStringLiteral("启动投屏失败：") + QString::fromStdString(spawned.error().fmt());
        log_line(LogLevel::Error, *error_);
        refresh();
        return;
    }
    // Only after a successful spawn: store the process, start polling, clear the previous error
    // and exit output, and start the run clock.
    process_.emplace(std::move(spawned).value());
    poll_timer_->start(kPollMs);
    error_.reset();
    exit_output_.reset();
    started_at_ = std::chrono::steady_clock::now();
    // The full command line goes to the page log and, with the device, to the app log.
    const QString path = QString::fromStdString(scrcpy_path_->string());
    const QString joined = to_qt_lines(args).join(QLatin1Char(' '));
    const QString device = QString::fromStdString(*serial);
    push_log(QStringLiteral("启动投屏：%1 %2").arg(path, joined));
    push_log(QStringLiteral("目标设备：%1").arg(device));
    scroll_log_to_end();
    log_line(LogLevel::Info, QStringLiteral("启动投屏：%1 %2（设备 %3）").arg(path, joined, device));
    refresh();
}

// With no child this still clears the clock, adds the stop line and logs it. Unlike handle_exit,
// it never sets error_ or exit_output_; the timer stops itself on its next tick.
void MirrorPage::stop_mirror() {
    if (process_) {
        process_->stop();
        process_.reset();
    }
    started_at_.reset();
    push_log(QStringLiteral("投屏已停止"));
    scroll_log_to_end();
    log_line(LogLevel::Info, QStringLiteral("停止投屏"));
    refresh();
}

// Does nothing unless the last exit was abnormal, since handle_exit sets exit_output_ only for a
// nonzero code.
void MirrorPage::view_output() {
    if (exit_output_) dialogs::open_output_dialog(this, exit_output_->first, exit_output_->second);
}

// Empties both buffers and marks the view stale, so the next refresh_log replaces the text with
// nothing and switches the stack back to the hint.
void MirrorPage::clear_log() {
    log_lines_.clear();
    unshown_lines_.clear();
    log_view_stale_ = true;
    refresh();
}

// Polls only while a child runs: without one there is nothing to watch, and
// an idle window does not wake up for it.
void MirrorPage::poll_process() {
    // A tick with no child stops the timer; this is how polling ends after handle_exit or
    // stop_mirror.
    if (!process_) {
        poll_timer_->stop();
        return;
    }
    // Lines are taken before is_running is checked, so output written just before exit is not
    // lost; the rest is taken after stop below.
    QStringList fresh = to_qt_lines(process_->take_new_lines());
    const bool running = process_->is_running();
    std::optional<int32_t> code;
    std::vector<std::string> output;
    if (!running) {
        // The readers may still be pushing what the child wrote last (often
        // the reason it failed): let them finish before the handle goes.
        process_->stop();
        fresh += to_qt_lines(process_->take_new_lines());
        // Read after stop, once the readers are done; code may be empty, which handle_exit logs as
        // its own case.
        code = process_->exit_code();
        output = process_->output_lines();
    }
    for (const QString& line : fresh) push_log(line);
    // While running, the view scrolls only when lines arrived, but refresh runs on every tick so
    // the elapsed seconds keep advancing.
    if (running) {
        if (!fresh.isEmpty()) scroll_log_to_end();
        refresh();
        return;
    }
    handle_exit(code, output);
}

// Resets process_ first so refresh shows the start button again. A nonzero code sets error_ and
// keeps the whole output for the 查看输出 button; code 0 or no code only writes the app log.
void MirrorPage::handle_exit(std::optional<int32_t> code, const std::vector<std::string>& output) {
    process_.reset();
    started_at_.reset();
    push_log(QStringLiteral("投屏进程已退出"));
    scroll_log_to_end();
    if (code && *code != 0) {
        error_ = QStringLiteral("投屏进程异常退出（退出码 %1）").arg(*code);
        exit_output_ =
            ExitOutput{QStringLiteral("scrcpy 输出（异常退出）"), to_qt_lines(output).join(QLatin1Char('\n'))};
        log_line(LogLevel::Warn, *error_);
    } else if (code) {
        log_line(LogLevel::Info, QStringLiteral("投屏进程已退出（退出码 %1）").arg(*code));
    } else {
        log_line(LogLevel::Warn, QStringLiteral("投屏进程已退出（未取得退出码）"));
    }
    refresh();
}

void MirrorPage::push_log(const QString& line) {
    log_lines_.push_back(line);
    unshown_lines_.push_back(line);
    if (log_lines_.size() > kMaxLogLines) log_lines_.remove(0, log_lines_.size() - kMaxLogLines);
    if (unshown_lines_.size() > kMaxLogLines) unshown_lines_.remove(0, unshown_lines_.size() - kMaxLogLines);
}

// Before build the lines simply wait in the buffers; afterwards pending lines are flushed first so
// the end cursor lands after them.
void MirrorPage::scroll_log_to_end() {
    if (!built()) return;
    refresh_log();
    log_->moveCursor(QTextCursor::End);
    log_->ensureCursorVisible();
}

// Every redraw checks built(), so handlers may run before the widgets exist.
void MirrorPage::refresh() {
    if (!built()) return;
    refresh_header();
    refresh_status();
    refresh_error();
    refresh_log();
}

// Probing takes precedence over a known version; with no version, the text tells whether an
// executable was found.
QString MirrorPage::version_text() const {
    if (version_probing_) return QStringLiteral("版本探测中…");
    if (version_) return QStringLiteral("scrcpy v%1").arg(*version_);
    if (scrcpy_path_) return QStringLiteral("版本未知");
    return QStringLiteral("未找到 scrcpy");
}

// Also runs on AppState::changed, outside refresh, so it checks built() itself.
void MirrorPage::refresh_header() {
    if (!built()) return;
    device_->setText(state_.active_serial ? QString::fromStdString(*state_.active_serial)
                                          : QStringLiteral("未选择设备"));
    version_badge_->setText(version_text());
    start_->setVisible(!process_);
    stop_->setVisible(process_.has_value());
}

// seconds stays 0 without a start time. The dot is 8 px wide, so a 4 px radius makes it round.
void MirrorPage::refresh_status() {
    const bool running = process_.has_value();
    qint64 seconds = 0;
    if (started_at_) {
        seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *started_at_).count();
    }
    status_text_->setText(running ? QStringLiteral("投屏运行中 · 已运行 %1 秒").arg(seconds)
                                  : QStringLiteral("未投屏"));
    theme::set_text_role(status_text_, running ? theme::TextRole::Success : theme::TextRole::Muted);
    theme::set_palette_style_sheet(status_dot_,
                                   running ? QStringLiteral("background: {success}; border-radius: 4px;")
                                           : QStringLiteral("background: {muted_foreground}; border-radius: 4px;"));
}

// Keeps the current bar when its message and the presence of the view-output button both match,
// and also when there is no error and no bar; anything else rebuilds it.
void MirrorPage::refresh_error() {
    const bool with_button = error_.has_value() && exit_output_.has_value();
    auto* shown = qobject_cast<components::ErrorBar*>(error_bar_);
    const bool same =
        error_ ? shown != nullptr && shown->message() == *error_ &&
                     (shown->findChild<QPushButton*>(QStringLiteral("mirror-view-output")) != nullptr) == with_button
               : shown == nullptr;
    if (same) return;
    // The old bar is hidden at once and deleted later by the event loop, not immediately.
    if (error_bar_ != nullptr) {
        error_bar_->hide();
        error_bar_->deleteLater();
        error_bar_ = nullptr;
    }
    if (!error_) return;
    // The button appears only while error_ and exit_output_ are both set: from an abnormal exit
    // until the next successful start clears them.
    if (with_button) {
        auto* view = components::push_button(QStringLiteral("mirror-view-output"), QString(),
                                             QStringLiteral("查看输出"), {"ghost", false, 12});
        theme::set_text_size(view, 11);
        connect(view, &QPushButton::clicked, this, [this] { view_output(); });
        error_bar_ = components::ErrorBar::with_button(*error_, view);
    } else {
        error_bar_ = new components::ErrorBar(*error_);
    }
    error_slot_->addWidget(error_bar_);
    error_bar_->show();
}

// A stale view is replaced wholesale from log_lines_; otherwise only the unshown lines are
// appended together. unshown_lines_ is cleared in both cases, because after a rebuild its lines
// are already part of log_lines_.
void MirrorPage::refresh_log() {
    if (log_view_stale_) {
        log_->setPlainText(joined_for_view(log_lines_));
        log_view_stale_ = false;
    } else if (!unshown_lines_.isEmpty()) {
        log_->appendPlainText(joined_for_view(unshown_lines_));
    }
    unshown_lines_.clear();
    log_count_->setText(QStringLiteral("日志（%1 行）").arg(log_lines_.size()));
    // The hint stays up until the first line exists.
    log_stack_->setCurrentIndex(log_lines_.isEmpty() ? 0 : 1);
}

}  // namespace tarvintel_ui::pages::mirror
