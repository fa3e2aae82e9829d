/*
 * Shows the selected device's processes in a searchable, sortable list and lets the user view or
 * end one. AppState::changed drives on_device_changed, which reloads when the active serial
 * changes; reload reads the process list and memory figures through run_job, and apply_load_result
 * stores and sorts them, keeping the selection only while its pid is still listed. rows_ holds the
 * device's full sorted list, show_rows pushes the filtered rows into the model, and refresh
 * redraws every control from the page's fields. Ending a process goes through a confirmation, runs
 * on a job, reports in the status line and then reloads.
 */
#include "pages/processes/processes_page.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "adb/perf.h"
#include "components/busy_button.h"
#include "components/command_output.h"
#include "components/elided_label.h"
#include "components/empty_state.h"
#include "components/error_bar.h"
#include "components/list_table.h"
#include "components/loading.h"
#include "components/text_label.h"
#include "components/toolbar.h"
#include "dialogs/common/confirmations.h"
#include "dialogs/common/output_button.h"
#include "dialogs/common/output_dialog.h"
#include "dialogs/common/view_dialog.h"
#include "pages/processes/process_detail.h"
#include "pages/processes/process_model.h"
#include "pages/processes/process_texts.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::processes {

using tarvintel_core::AdbOutput;
using tarvintel_core::Result;
using tarvintel_core::processes::ProcessEntry;
using tarvintel_core::processes::ProcessSortKey;

namespace {

// A button's index is cast to ProcessSortKey and compared with sort_key_, so this order must
// follow that enum's values.
constexpr std::array<const char*, 4> kSortLabels = {"PID", "名称", "内存", "CPU"};

// The feedback room is fixed at their sum: 120 + 8 + 300 = 428 px.
constexpr int kProgressWidth = 120;
constexpr int kStatusMaxWidth = 300;
constexpr int kFeedbackSpacing = 8;

// The sort buttons and "查看输出": small plain buttons; a chosen sort key is
// drawn filled in the accent.
QString small_button_style() {
    return QStringLiteral(
        "QPushButton { padding: 2px 8px; }"
        "QPushButton:checked { background: {accent}; color: {accent_foreground}; border-color: {accent}; }");
}

}  // namespace

ProcessesPage::ProcessesPage(AppState& state, QWidget* parent, PageBuild build)
    : DeferredPage(build, parent), state_(state) {
    setObjectName(QStringLiteral("processes-page"));
    // The model exists before the UI is built, so show_rows and the selection can fill it while
    // building is deferred.
    model_ = new ProcessModel(this);
    connect(&state_, &AppState::changed, this, [this] { on_device_changed(); });
    build_when_due();
    // Works before build(): the model gets its rows and refresh returns early while the widgets do
    // not exist.
    show_rows();
    // Picks up a device already selected at construction and starts its first load.
    on_device_changed();
}

void ProcessesPage::build() {
    build_ui();
    connect_signals();
    // Widgets before signals, then one refresh to show whatever state gathered while the page was
    // unbuilt.
    refresh();
}

void ProcessesPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    build_header_bar();
    build_action_bar();
    // Sits between the bars and the content, hidden until refresh sees an error.
    error_bar_ = new components::ErrorBar(QString(), nullptr, this);
    root->addWidget(error_bar_);
    build_content();
}

void ProcessesPage::build_header_bar() {
    QFrame* bar = components::make_bar(this, 48);
    QHBoxLayout* row = components::bar_layout(bar);
    row->addWidget(components::text_label(QStringLiteral("进程"), 15, theme::TextRole::Normal, bar));
    count_ = components::text_label(QString(), 12, theme::TextRole::Muted, bar);
    count_->setObjectName(QStringLiteral("proc-count"));
    row->addWidget(count_);
    search_input_ = new QLineEdit(bar);
    search_input_->setObjectName(QStringLiteral("proc-search"));
    search_input_->setPlaceholderText(QStringLiteral("搜索 PID 或进程名"));
    search_input_->setFixedWidth(200);
    row->addWidget(search_input_);
    row->addStretch(1);
    row->addWidget(components::text_label(QStringLiteral("排序"), 12, theme::TextRole::Muted, bar));
    // One checkable button per sort key; its id carries the key's index.
    for (size_t key = 0; key < sort_buttons_.size(); ++key) {
        auto* button = new QPushButton(QString::fromUtf8(kSortLabels[key]), bar);
        button->setObjectName(QStringLiteral("proc-sort:%1").arg(key));
        button->setCheckable(true);
        button->setProperty("variant", QStringLiteral("ghost"));
        theme::set_palette_style_sheet(button, small_button_style());
        theme::set_text_size(button, 12);
        sort_buttons_[key] = button;
        row->addWidget(button);
    }
    refresh_ = new components::BusyButton(QStringLiteral("proc-refresh"), QStringLiteral("刷新"),
                                          QStringLiteral("refresh-cw"), bar);
    row->addWidget(refresh_);
    // Relies on build_ui having already set the page's root layout.
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void ProcessesPage::build_action_bar() {
    QFrame* bar = components::make_bar(this, 46);
    QHBoxLayout* row = components::bar_layout(bar);
    memory_ = components::text_label(QString(), 12, theme::TextRole::Muted, bar);
    memory_->setObjectName(QStringLiteral("proc-memory"));
    row->addWidget(memory_);
    row->addStretch(1);
    detail_ =
        components::tool_button(QStringLiteral("proc-detail"), QStringLiteral("info"), QStringLiteral("详情"), bar);
    kill_ =
        components::tool_button(QStringLiteral("proc-kill"), QStringLiteral("ban"), QStringLiteral("结束进程"), bar);
    kill_->setProperty("variant", QStringLiteral("danger"));
    row->addWidget(detail_);
    row->addWidget(kill_);
    row->addWidget(build_kill_feedback(bar));
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

// The kill's progress, status and output button in a room of their own, as
// wide as the progress and the longest status: the buttons before it stay
// where they are whatever it shows, so a second click lands where the first did.
QWidget* ProcessesPage::build_kill_feedback(QWidget* bar) {
    auto* room = new QWidget(bar);
    room->setObjectName(QStringLiteral("proc-feedback"));
    room->setFixedWidth(kProgressWidth + kFeedbackSpacing + kStatusMaxWidth);
    auto* row = new QHBoxLayout(room);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kFeedbackSpacing);
    progress_ = components::progress_box(QStringLiteral("proc-progress"), kProgressWidth, room);
    status_label_ = components::status_label(QStringLiteral("proc-status"), kStatusMaxWidth, room);
    view_output_ = new dialogs::OutputButton(QStringLiteral("proc-view-output"), room);
    view_output_->setProperty("variant", QStringLiteral("ghost"));
    theme::set_palette_style_sheet(view_output_, small_button_style());
    theme::set_text_size(view_output_, 12);
    row->addWidget(progress_);
    row->addWidget(status_label_);
    row->addWidget(view_output_);
    // The stretch keeps progress, status and button packed left inside the fixed room.
    row->addStretch(1);
    return room;
}

void ProcessesPage::build_content() {
    list_ = components::make_list_table(QStringLiteral("proc-list"), model_, 32,
                                        {{ProcessModel::Pid, 90},
                                         {ProcessModel::User, 110},
                                         {ProcessModel::Memory, 100},
                                         {ProcessModel::Cpu, 80},
                                         {ProcessModel::Name, 0}},
                                        this);
    no_device_ = new components::EmptyState(QString(), QStringLiteral("请先连接设备"),
                                            QStringLiteral("在「设备」页连接设备后即可查看进程"), this);
    loading_view_ = new components::Loading(QStringLiteral("正在读取设备进程"), this);
    no_match_ =
        new components::EmptyState(QString(), QStringLiteral("无匹配进程"), QStringLiteral("换个关键词试试"), this);
    empty_ =
        new components::EmptyState(QString(), QStringLiteral("暂无进程"), QStringLiteral("点击「刷新」重新读取"), this);
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("proc-content"));
    content_->setMinimumHeight(0);
    // The order of addition does not matter: refresh_content picks a view by pointer.
    for (QWidget* view : {static_cast<QWidget*>(list_), no_device_, loading_view_, no_match_, empty_}) {
        content_->addWidget(view);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(content_, 1);
}

void ProcessesPage::connect_signals() {
    // textEdited fires only on user edits, not when the text is set from code.
    connect(search_input_, &QLineEdit::textEdited, this, [this](const QString& text) { on_search_changed(text); });
    for (size_t key = 0; key < sort_buttons_.size(); ++key) {
        connect(sort_buttons_[key], &QPushButton::clicked, this,
                [this, key] { set_sort_key(static_cast<ProcessSortKey>(key)); });
    }
    connect(refresh_, &components::BusyButton::triggered, this, [this] { reload(); });
    connect(detail_, &QPushButton::clicked, this, [this] { open_detail(); });
    connect(kill_, &QPushButton::clicked, this, [this] { confirm_kill(); });
    // Selection goes by the row's pid, not its position, so it survives sorting and filtering; an
    // index with no pid is ignored.
    const auto select_at = [this](const QModelIndex& index) {
        const QVariant pid = index.data(ProcessModel::PidRole);
        if (pid.isValid()) select_row(pid.toUInt());
    };
    connect(list_, &QTableView::clicked, this, select_at);
    connect(list_, &components::ListTable::row_moved, this, select_at);
    connect(list_, &components::ListTable::row_entered, this, select_at);
}

void ProcessesPage::refresh() {
    // Set before the built check, so the model's tint follows the selection even while the UI is
    // deferred.
    model_->set_selected_pid(selected_pid_);
    if (!built()) return;
    // Counts all of the device's rows, not only those the filter lets through.
    count_->setText(QStringLiteral("%1 个").arg(rows_.size()));
    for (size_t key = 0; key < sort_buttons_.size(); ++key) {
        // Re-checks every button from sort_key_, which also restores the current key after a click
        // unchecked it.
        sort_buttons_[key]->setChecked(static_cast<size_t>(sort_key_) == key);
    }
    // The refresh button stays busy while a load is under way.
    refresh_->set_busy(loading_);
    memory_->setText(memory_text(meminfo_));
    detail_->setEnabled(selected_pid_.has_value());
    kill_->setEnabled(selected_pid_.has_value());
    progress_->setVisible(killing_);
    status_label_->setVisible(status_.has_value());
    status_label_->set_full_text(status_.value_or(QString()));
    // A failed kill or a missing selection shows in the danger colour, progress and success in the
    // accent.
    theme::set_text_role(status_label_, status_failed_ ? theme::TextRole::Danger : theme::TextRole::Accent);
    view_output_->setVisible(output_.has_value());
    // The output button is only filled when a kill has left output.
    if (output_) view_output_->set_output(output_->first, output_->second);
    error_bar_->setVisible(error_.has_value());
    error_bar_->set_message(error_.value_or(QString()));
    refresh_content(model_->rows().size());
}

void ProcessesPage::refresh_content(size_t shown_count) {
    // No device wins over everything; the loading view shows only with no rows, so a reload of the
    // same device keeps its old list on screen; rows that the search hides all (say 80 rows, 0
    // shown) give the no-match view.
    if (!state_.active_serial) {
        content_->setCurrentWidget(no_device_);
    } else if (loading_ && rows_.empty()) {
        content_->setCurrentWidget(loading_view_);
    } else if (!rows_.empty() && shown_count == 0) {
        content_->setCurrentWidget(no_match_);
    } else if (rows_.empty()) {
        content_->setCurrentWidget(empty_);
    } else {
        content_->setCurrentWidget(list_);
    }
}

void ProcessesPage::show_rows() {
    // rows_ stays the full sorted list; the model only ever gets the filtered copy.
    model_->set_rows(tarvintel_core::processes::filter_processes(rows_, query_.toStdString()));
    refresh();
}

void ProcessesPage::on_device_changed() {
    const std::optional<std::string>& active = state_.active_serial;
    // Returns on any change that leaves the active serial as it was, so other state changes do not
    // reload.
    if (active == serial_) return;
    if (!active) {
        serial_.reset();
        // A load still running for the old device is dropped by reload's callback, since the
        // active serial no longer matches.
        clear_list();
        return;
    }
    serial_ = active;
    reload();
}

void ProcessesPage::clear_list() {
    drop_rows();
    loading_ = false;
    error_.reset();
    show_rows();
}

void ProcessesPage::drop_rows() {
    rows_.clear();
    // Clearing rows_serial_ marks the list as belonging to no device, which the kill and detail
    // checks read.
    rows_serial_.reset();
    selected_pid_.reset();
    meminfo_.reset();
}

void ProcessesPage::reload() {
    if (!state_.active_serial) {
        clear_list();
        return;
    }
    const std::string serial = *state_.active_serial;
    loading_ = true;
    error_.reset();
    // Same device: the old rows stay visible while the new list loads.
    if (rows_serial_ == serial) {
        refresh();
    } else {
        // Another device's rows would offer its pids under this device's
        // name: the loading state stands in their place until this list arrives.
        drop_rows();
        show_rows();
    }
    run_job(
        this,
        [adb = state_.adb_path.string(), serial] {
            auto rows = tarvintel_core::adb_list_processes(adb, serial);
            auto meminfo = tarvintel_core::adb_meminfo(adb, serial);
            return LoadResult{std::move(rows), std::move(meminfo)};
        },
        [this, serial](LoadResult result) {
            // The user has left that device: its list and failures belong to nothing shown.
            if (state_.active_serial != serial) return;
            apply_load_result(serial, std::move(result));
        });
}

void ProcessesPage::apply_load_result(const std::string& serial, LoadResult result) {
    loading_ = false;
    // Set even when the list failed, so an empty failed list still counts as this device's for the
    // kill and detail checks.
    rows_serial_ = serial;
    if (result.rows) {
        rows_ = std::move(*result.rows);
        // Sorting happens here and on a key change; filtering happens later in show_rows.
        tarvintel_core::processes::sort_processes(rows_, sort_key_);
        error_.reset();
        const bool still_listed =
            selected_pid_ && std::any_of(rows_.begin(), rows_.end(),
                                         [pid = *selected_pid_](const ProcessEntry& row) { return row.pid == pid; });
        // If the selected pid, say one just ended, is gone from the new list, the selection is
        // cleared and detail and kill turn disabled.
        if (!still_listed) selected_pid_.reset();
    } else {
        // A failed list clears the rows, so no stale pids stay on offer, and the error goes both
        // to the error bar and to the log.
        const std::string text = result.rows.error().fmt();
        error_ = QString::fromStdString(text);
        rows_.clear();
        selected_pid_.reset();
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "加载进程列表失败：" + text);
    }
    // The memory figures are independent of the list: the list can load while the summary falls
    // back to its dash text.
    if (result.meminfo) {
        meminfo_ = *result.meminfo;
    } else {
        meminfo_.reset();
    }
    show_rows();
}

void ProcessesPage::set_sort_key(ProcessSortKey key) {
    if (key == sort_key_) {
        refresh();  // a click on the checked button unchecked it
        return;
    }
    sort_key_ = key;
    // Re-sorts the full list in place, then refilters it into the model.
    tarvintel_core::processes::sort_processes(rows_, sort_key_);
    show_rows();
}

void ProcessesPage::select_row(uint32_t pid) {
    // refresh repaints the tint and enables the detail and kill buttons.
    selected_pid_ = pid;
    refresh();
}

void ProcessesPage::on_search_changed(const QString& text) {
    // The query is kept, so later loads are filtered the same way.
    query_ = text;
    show_rows();
}

// ---- the selected process: ending it (after a confirmation), its details ----

const ProcessEntry* ProcessesPage::selected_row() const {
    // Searches the full list, so a selected row that the search currently hides still counts as
    // selected.
    if (!selected_pid_) return nullptr;
    for (const ProcessEntry& row : rows_) {
        if (row.pid == *selected_pid_) return &row;
    }
    return nullptr;
}

// The selected row; with none, the status line says `hint` in the error colour.
const ProcessEntry* ProcessesPage::selected_row_or_say(const QString& hint) {
    const ProcessEntry* row = selected_row();
    if (row == nullptr) say_failure(hint);
    return row;
}

// A row of the device left names a pid that is another process, or none, on
// the selected one. The detail needs no device at all, so only another
// selected device counts.
bool ProcessesPage::rows_match_device_or_say() {
    // With no device there is nothing to mismatch, so the detail still opens; otherwise the rows
    // must have been read from the active device.
    if (!state_.active_serial || rows_serial_ == state_.active_serial) return true;
    say_failure(QStringLiteral("设备已切换，请等待进程列表读取完成"));
    return false;
}

void ProcessesPage::say_failure(const QString& text) {
    status_ = text;
    status_failed_ = true;
    refresh();
}

void ProcessesPage::confirm_kill() {
    const ProcessEntry* row = selected_row_or_say(QStringLiteral("请先选择要结束的进程"));
    if (row == nullptr) return;
    // Ending a process needs a device; this message goes to the error bar, not the status line.
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        refresh();
        return;
    }
    if (!rows_match_device_or_say()) return;
    // rows_serial_ equals the active serial here, so it holds a value; pid and name are copied now
    // because the row pointer may not outlive a reload before the user confirms.
    dialogs::confirm_kill_process(
        this, QString::fromStdString(row->name), static_cast<int32_t>(row->pid),
        guarded(this, [this, adb = state_.adb_path.string(), serial = *rows_serial_, pid = row->pid,
                       name = row->name](QWidget*) { kill_selected(adb, serial, pid, name); }));
}

void ProcessesPage::kill_selected(std::string adb, std::string serial, uint32_t pid, std::string name) {
    // Clearing output_ hides the output button until this kill reports.
    killing_ = true;
    status_ = QStringLiteral("正在终止进程 %1（PID %2）…").arg(QString::fromStdString(name), QString::number(pid));
    status_failed_ = false;
    output_.reset();
    refresh();
    // This text is what the output dialog shows as the command; the job itself calls
    // adb_kill_process.
    const QString command = QStringLiteral("kill -9 %1").arg(pid);
    run_job(
        this,
        [adb = std::move(adb), serial = std::move(serial), pid] {
            return tarvintel_core::adb_kill_process(adb, serial, pid);
        },
        [this, command, name = std::move(name), pid](Result<AdbOutput> result) {
            apply_kill_result(std::move(result), command, name, pid);
        });
}

void ProcessesPage::apply_kill_result(Result<AdbOutput> result, const QString& command, const std::string& name,
                                      uint32_t pid) {
    killing_ = false;
    // Counts as failed unless adb ran and exited with 0.
    bool failed = true;
    if (!result) {
        // adb could not run: its error text stands in as the output.
        const QString text = QString::fromStdString(result.error().fmt());
        output_ = std::make_pair(command, text);
        status_ = QStringLiteral("终止失败：%1").arg(text);
        tarvintel_core::app_log(tarvintel_core::LogLevel::Error, "终止进程失败：" + text.toStdString());
    } else {
        output_ = std::make_pair(command, components::command_output_text(*result));
        // adb ran but the command exited non-zero; its output is kept for the dialog.
        if (result->exit_code != 0) {
            status_ = QStringLiteral("终止失败（退出码 %1）").arg(result->exit_code);
            tarvintel_core::app_log(tarvintel_core::LogLevel::Warn,
                                    "终止进程失败（退出码 " + std::to_string(result->exit_code) + "）");
        } else {
            status_ = QStringLiteral("已终止进程 %1（PID %2）").arg(QString::fromStdString(name), QString::number(pid));
            failed = false;
        }
    }
    status_failed_ = failed;
    refresh();
    // On failure the output dialog opens by itself, but only while the page's window is visible.
    if (failed && window() != nullptr && window()->isVisible()) {
        dialogs::open_output_dialog(this, output_->first, output_->second);
    }
    // Reloads either way, so an ended process leaves the list and its selection is cleared by
    // apply_load_result.
    reload();
}

void ProcessesPage::open_detail() {
    const ProcessEntry* row = selected_row_or_say(QStringLiteral("请先选择要查看的进程"));
    // The detail needs no device, but when one is selected the rows must belong to it.
    if (row == nullptr || !rows_match_device_or_say()) return;
    // ProcessDetail takes a copy of the row, so the dialog does not depend on rows_ after a
    // reload.
    dialogs::open_view_dialog(this, QStringLiteral("进程详情"), 460, new ProcessDetail(*row));
}

}  // namespace tarvintel_ui::pages::processes
