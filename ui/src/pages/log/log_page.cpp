/*
 * Shows the program's log files and the tail of one of them, with a toolbar to refresh, follow,
 * open the folder and clear. The state is files_, selected_, lines_, selected_size_ and
 * auto_follow_. reload, select_file and load_selected change it. Then refresh redraws the toolbar,
 * file rows and status line, and refresh_content redraws the text. Clearing runs on the logs'
 * writer and reloads when the result arrives.
 */
#include "pages/log/log_page.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "components/elided_label.h"
#include "components/empty_state.h"
#include "components/qs.h"
#include "components/safe_open.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "components/toolbar.h"
#include "device/files.h"
#include "dialogs/common/confirmations.h"
#include "pages/log/log_file_view.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "state/store_writers.h"
#include "store/app_log.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::log {
namespace {

namespace fs = std::filesystem;

using components::qs;

QString log_dir_text() { return QString::fromStdString(tarvintel_core::log_dir().string()); }

// Today's file name as listed, when it exists; else the newest; else none.
std::optional<std::string> default_selection(const std::vector<std::string>& files) {
    // Only the bare file name is compared, since the list holds bare names.
    const std::string today =
        QString::fromStdString(tarvintel_core::today_log_path().filename().string()).toStdString();
    if (std::find(files.begin(), files.end(), today) != files.end()) return today;
    // The list is oldest first, so its last entry is the newest.
    if (!files.empty()) return files.back();
    return std::nullopt;
}

uint64_t size_on_disk(const std::string& name) {
    std::error_code error;
    const auto size = fs::file_size(tarvintel_core::log_dir() / name, error);
    // A file that is gone or cannot be read for its size counts as 0 bytes instead of failing the
    // load.
    return error ? 0 : static_cast<uint64_t>(size);
}

}  // namespace

// Until build() has run, refresh, refresh_content and scroll_content_to_end return at their
// built() check.
LogPage::LogPage(QWidget* parent, PageBuild build) : DeferredPage(build, parent) { build_when_due(); }

void LogPage::build() {
    build_ui();
    connect_signals();
    // Any state set before building is put on screen here, since the refresh functions did nothing
    // until the widgets existed.
    refresh_content();
    scroll_content_to_end();
    refresh();
}

void LogPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(build_toolbar());

    auto* body = new QWidget(this);
    auto* body_row = new QHBoxLayout(body);
    body_row->setContentsMargins(0, 0, 0, 0);
    body_row->setSpacing(0);
    body_row->addWidget(build_file_pane());
    body_row->addWidget(build_content(), 1);
    root->addWidget(body, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("log-status"));
    status_->setFixedHeight(28);
    status_->setContentsMargins(16, 0, 16, 0);
    theme::set_text_size(status_, 11);
    theme::set_text_role(status_, theme::TextRole::Muted);
    root->addWidget(status_);
}

QWidget* LogPage::build_toolbar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);

    auto* title = new QLabel(QStringLiteral("日志"), bar);
    theme::set_text_size(title, 15);
    row->addWidget(title);

    // Cut with "…" where it does not fit.
    path_label_ = components::elided_text_label(QString(), 11, theme::TextRole::Muted, bar, QStringLiteral("log-dir"));
    path_label_->setContentsMargins(8, 4, 8, 4);
    row->addWidget(path_label_, 1);

    follow_switch_ = new QCheckBox(QStringLiteral("自动跟随"), bar);
    follow_switch_->setObjectName(QStringLiteral("log-auto"));
    row->addWidget(follow_switch_);

    row->addWidget(components::tool_button(QStringLiteral("log-refresh"), QStringLiteral("refresh-cw"),
                                           QStringLiteral("刷新"), bar));
    row->addWidget(components::tool_button(QStringLiteral("log-open-dir"), QStringLiteral("folder-open"),
                                           QStringLiteral("打开日志目录"), bar));
    auto* clear =
        components::tool_button(QStringLiteral("log-clear"), QStringLiteral("trash"), QStringLiteral("清空日志"), bar);
    // The danger variant is a dynamic property that style sheets can match.
    clear->setProperty("variant", QStringLiteral("danger"));
    row->addWidget(clear);
    return bar;
}

QWidget* LogPage::build_file_pane() {
    auto* pane = new QWidget(this);
    pane->setFixedWidth(220);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QLabel(QStringLiteral("日志文件"), pane);
    heading->setFixedHeight(30);
    heading->setContentsMargins(12, 0, 12, 0);
    theme::set_text_size(heading, 11);
    theme::set_text_role(heading, theme::TextRole::Muted);
    column->addWidget(heading);

    file_list_ = new LogFileView(pane);
    column->addWidget(file_list_, 1);
    return pane;
}

QWidget* LogPage::build_content() {
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("log-content"));
    // The empty state is index 0 and the text is index 1. refresh_content switches by these
    // indices, so this order of addWidget must stay.
    content_->addWidget(new components::EmptyState(QString(), QStringLiteral("暂无日志"),
                                                   QStringLiteral("点击「刷新」或执行操作后生成日志。"), content_));
    content_text_ = new QPlainTextEdit(content_);
    content_text_->setObjectName(QStringLiteral("log-lines"));
    content_text_->setReadOnly(true);
    // Lines are not wrapped and there is no horizontal bar, so long lines run past the right edge.
    content_text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    content_text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_text_->setFrameShape(QFrame::NoFrame);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    content_text_->setFont(mono);
    content_text_->document()->setDocumentMargin(12);
    content_->addWidget(content_text_);
    return content_;
}

void LogPage::connect_signals() {
    connect(follow_switch_, &QCheckBox::toggled, this, [this](bool on) { set_auto_follow(on); });
    // These buttons are found by the object names build_toolbar gives them; the names must match
    // there.
    connect(findChild<QPushButton*>(QStringLiteral("log-refresh")), &QPushButton::clicked, this, [this] { reload(); });
    connect(findChild<QPushButton*>(QStringLiteral("log-open-dir")), &QPushButton::clicked, this,
            [this] { open_log_dir(); });
    connect(findChild<QPushButton*>(QStringLiteral("log-clear")), &QPushButton::clicked, this,
            [this] { confirm_clear_logs(); });
    connect(file_list_, &LogFileView::file_clicked, this, [this](const std::string& name) { select_file(name); });
}

void LogPage::reload() {
    files_ = tarvintel_core::list_log_files();
    const bool still_listed = selected_ && std::find(files_.begin(), files_.end(), *selected_) != files_.end();
    // For example, if the selected file was deleted, today's file or else the newest is selected;
    // with no files left, nothing is.
    if (!still_listed) selected_ = default_selection(files_);
    load_selected();
    refresh();
}

void LogPage::load_selected() {
    if (!selected_) {
        lines_.clear();
        selected_size_ = 0;
        refresh_content();  // the lines of a file no longer selected must not stay on screen
        return;
    }
    // A failed read shows no lines and a size of 0 rather than an error.
    auto tail = tarvintel_core::read_log_tail(*selected_, kLogViewMaxLines);
    if (tail) {
        lines_ = std::move(tail).value();
        // The size is the whole file's, while lines_ holds only its tail; the status line shows
        // both.
        selected_size_ = size_on_disk(*selected_);
    } else {
        lines_.clear();
        selected_size_ = 0;
    }
    refresh_content();
    // This runs on every load, follow ticks included, so while following, a view scrolled up is
    // pulled back to the end.
    scroll_content_to_end();
}

void LogPage::select_file(const std::string& name) {
    selected_ = name;
    load_selected();
    refresh();
}

void LogPage::set_auto_follow(bool on) {
    auto_follow_ = on;
    // The old timer is deleted first so turning following on twice never leaves two timers;
    // deleting a null pointer does nothing.
    delete follow_timer_;
    follow_timer_ = nullptr;
    if (on) {
        // Owned by the page: it stops with it. The first re-read comes a second later.
        follow_timer_ = new QTimer(this);
        follow_timer_->setInterval(kFollowIntervalMs);
        connect(follow_timer_, &QTimer::timeout, this, [this] { auto_refresh_tick(); });
        follow_timer_->start();
    }
    // refresh sets the checkbox with its signals blocked, so calling this from code does not loop
    // back through toggled.
    refresh();
}

void LogPage::auto_refresh_tick() {
    if (!auto_follow_) return;
    load_selected();
    refresh();
}

void LogPage::open_log_dir() {
    const fs::path dir = tarvintel_core::log_dir();
    std::error_code ignored;
    // The folder is created first so it can be opened before any log was written. A creation error
    // is ignored and shows up as a failure to open.
    fs::create_directories(dir, ignored);
    const QString failure = components::open_local_path_reporting(QString::fromStdString(dir.string()));
    if (!failure.isEmpty()) {
        components::toast(this, components::ToastKind::Error, QStringLiteral("打开日志目录失败：%1").arg(failure));
    }
}

void LogPage::confirm_clear_logs() {
    dialogs::confirm_clear_logs(this, guarded(this, [this](QWidget*) { clear_logs(); }));
}

void LogPage::clear_logs() {
    // On the logs' writer, which the program's exit waits for: closing the
    // window at once does not leave half the files.
    run_on_writer(
        store_writer(StoreFile::Logs), this, [] { return tarvintel_core::clear_logs(); },
        [this](const tarvintel_core::Result<void>& cleared) { on_logs_cleared(cleared); });
}

void LogPage::on_logs_cleared(const tarvintel_core::Result<void>& cleared) {
    if (!cleared.ok()) {
        components::toast(this, components::ToastKind::Error,
                          QStringLiteral("清空日志失败：") + qs(cleared.error().fmt()));
        return;
    }
    // Dropping the selection makes reload choose today's file or the newest again, even if a file
    // of the old name is listed.
    selected_.reset();
    reload();
    components::toast(this, components::ToastKind::Success, QStringLiteral("日志已清空"));
}

void LogPage::refresh() {
    if (!built()) return;
    path_label_->set_full_text(log_dir_text());
    {
        // Without the blocker, setChecked would emit toggled and rebuild the follow timer.
        const QSignalBlocker quiet(follow_switch_);
        follow_switch_->setChecked(auto_follow_);
    }
    refresh_file_rows();
    // The two-string arg fills %2 with the formatted size and %3 with the name, or 未选择 when
    // nothing is selected.
    status_->setText(QStringLiteral("%1 行 · %2 · %3")
                         .arg(lines_.size())
                         .arg(qs(tarvintel_core::files::format_size(selected_size_)),
                              selected_ ? qs(*selected_) : QStringLiteral("未选择")));
}

void LogPage::refresh_file_rows() { file_list_->show_files(files_, selected_); }

void LogPage::refresh_content() {
    if (!built()) return;
    // No lines, whether from no selection, a failed read or an empty file, clears the old text and
    // switches to the empty state.
    if (lines_.empty()) {
        content_text_->clear();
        content_->setCurrentIndex(0);
        return;
    }
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines_.size()));
    for (const std::string& line : lines_) shown.append(qs(line));
    // The whole text is replaced on each load, which loses the scroll position; callers that need
    // the end call scroll_content_to_end afterwards.
    content_text_->setPlainText(shown.join(QLatin1Char('\n')));
    content_->setCurrentIndex(1);
}

void LogPage::scroll_content_to_end() {
    if (!built()) return;
    QScrollBar* bar = content_text_->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Again once laid out: the document's height is known only then.
    QTimer::singleShot(0, content_text_, [bar] { bar->setValue(bar->maximum()); });
}

}  // namespace tarvintel_ui::pages::log
