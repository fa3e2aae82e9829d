/*
 * Shows one folder of the active device in a stacked content area and runs upload, download,
 * new-folder, rename and delete on it as background jobs. All state lives in plain fields
 * (entries_, selected_, loading_, busy_, status_, error_, prompt_), and each change ends in
 * refresh(), which writes that state into the widgets and picks the content view. reload() starts
 * a numbered directory listing, and apply_listing() accepts its result only if it is still the
 * latest and the device is unchanged. run_op() and apply_op_result() wrap each file operation and
 * can relist the folder afterwards. Operations on a row act in entries_dir_ on the device the rows
 * were listed from, not in whatever folder the path bar shows now.
 */
#include "pages/files/files_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <optional>

#include "adb/files.h"
#include "base/unicode.h"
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
#include "pages/files/breadcrumb_bar.h"
#include "pages/files/files_model.h"
#include "pages/files/local_paths.h"
#include "pages/files/name_delegate.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::files {

using tarvintel_core::AdbOutput;
using tarvintel_core::CoreError;
using tarvintel_core::Result;
using tarvintel_core::files::FileEntry;
using tarvintel_core::files::join_path;

namespace {

// Converts the text to UTF-8 bytes and trims them with the core unicode trim, so both the upload
// path and a typed name are checked without the characters that trim removes at either end.
std::string trimmed(const QString& text) {
    const std::string bytes = text.toStdString();
    return std::string(tarvintel_core::unicode::trim(bytes));
}

// Why a typed name may not be created or renamed to, none when it may. "."
// and ".." name the folder itself and its parent: a rename to them would
// move the entry out of sight instead.
std::optional<QString> name_refusal(const std::string& name) {
    // Checked in order: empty first, since trimming can leave nothing of the typed text, then a
    // slash, then the two dot names; the first refusal found is the one shown.
    if (name.empty()) return QStringLiteral("名称不能为空");
    // A slash would split the name into several path parts once it is joined to the folder.
    if (name.find('/') != std::string::npos) return QStringLiteral("名称不能包含 /");
    if (name == "." || name == "..") return QStringLiteral("名称不能为 . 或 ..");
    return std::nullopt;
}

}  // namespace

// The model is created before any widget, so refresh() can hand it the selection even while the
// page is still unbuilt.
FilesPage::FilesPage(AppState& state, QWidget* parent, PageBuild build) : DeferredPage(build, parent), state_(state) {
    setObjectName(QStringLiteral("files-page"));
    model_ = new FilesModel(this);
    // AppState::changed can fire for changes other than a device switch; on_device_changed()
    // filters those out by comparing serials.
    connect(&state_, &AppState::changed, this, [this] { on_device_changed(); });
    // Building may be put off; refresh() checks built() before it touches any widget, so the state
    // calls below are valid either way.
    build_when_due();
    // Runs once at construction so a device that was already active is listed at once.
    on_device_changed();
}

// Runs when the deferred page is built: widgets, then their signals, then a first refresh so they
// show the state gathered while unbuilt.
void FilesPage::build() {
    build_ui();
    connect_signals();
    refresh();
}

// Stacks the navigation bar, the action bar, the name prompt, the error bar and the content area,
// which alone gets stretch and takes the remaining height.
void FilesPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    QFrame* nav = components::make_bar(this, 48);
    crumbs_ = new BreadcrumbBar(nav);
    up_ =
        components::tool_button(QStringLiteral("files-up"), QStringLiteral("arrow-up"), QStringLiteral("上一级"), nav);
    refresh_ = new components::BusyButton(QStringLiteral("files-refresh"), QStringLiteral("刷新"),
                                          QStringLiteral("refresh-cw"), nav);
    new_folder_ = components::tool_button(QStringLiteral("files-new-folder"), QStringLiteral("plus"),
                                          QStringLiteral("新建文件夹"), nav);
    // The breadcrumbs get stretch 1 and take the bar's free width; the three buttons stay at their
    // own size to the right.
    components::bar_layout(nav)->addWidget(crumbs_, 1);
    components::bar_layout(nav)->addWidget(up_);
    components::bar_layout(nav)->addWidget(refresh_);
    components::bar_layout(nav)->addWidget(new_folder_);
    root->addWidget(nav);

    QFrame* actions = components::make_bar(this, 46);
    upload_input_ = new QLineEdit(actions);
    upload_input_->setObjectName(QStringLiteral("files-upload-path"));
    upload_input_->setPlaceholderText(QStringLiteral("本地文件路径，例如 /tmp/a.txt"));
    upload_input_->setFixedWidth(240);
    upload_ = new components::BusyButton(QStringLiteral("files-upload"), QStringLiteral("上传"),
                                         QStringLiteral("arrow-up"), actions);
    download_ = components::tool_button(QStringLiteral("files-download"), QStringLiteral("arrow-down"),
                                        QStringLiteral("下载"), actions);
    rename_ = components::tool_button(QStringLiteral("files-rename"), QStringLiteral("replace"),
                                      QStringLiteral("重命名"), actions);
    delete_ = components::tool_button(QStringLiteral("files-delete"), QStringLiteral("delete"), QStringLiteral("删除"),
                                      actions);
    // A dynamic property that style sheets can select on to draw delete differently.
    delete_->setProperty("variant", QStringLiteral("danger"));
    progress_ = components::progress_box(QStringLiteral("files-progress"), 160, actions);
    status_label_ = components::status_label(QStringLiteral("files-status"), 320, actions);
    details_ = new dialogs::OutputButton(QStringLiteral("files-details"), actions);
    QHBoxLayout* action_row = components::bar_layout(actions);
    action_row->addWidget(components::text_label(QStringLiteral("本地路径"), 12, theme::TextRole::Muted, actions));
    action_row->addWidget(upload_input_);
    action_row->addWidget(upload_);
    action_row->addWidget(components::vertical_separator(actions));
    action_row->addWidget(download_);
    action_row->addWidget(rename_);
    action_row->addWidget(delete_);
    action_row->addStretch(1);
    action_row->addWidget(progress_);
    action_row->addWidget(status_label_);
    action_row->addWidget(details_);
    root->addWidget(actions);

    prompt_bar_ = new NamePrompt(this);
    root->addWidget(prompt_bar_);

    error_bar_ = new components::ErrorBar(QString(), nullptr, this);
    root->addWidget(error_bar_);

    // Each pair gives a model column and its width: Name with 0, the other columns with fixed
    // pixel widths.
    list_ = components::make_list_table(
        QStringLiteral("files-list"), model_, 30,
        {{FilesModel::Name, 0}, {FilesModel::Size, 90}, {FilesModel::Permissions, 120}, {FilesModel::Modified, 150}},
        this);
    list_->setItemDelegateForColumn(FilesModel::Name, new NameDelegate(list_));
    no_device_ = new components::EmptyState(QString(), QStringLiteral("请先连接设备"),
                                            QStringLiteral("在「设备」页连接设备后即可浏览文件"), this);
    loading_view_ = new components::Loading(QStringLiteral("正在读取设备目录"), this);
    empty_ = new components::EmptyState(QString(), QStringLiteral("空目录"),
                                        QStringLiteral("该目录下没有文件，可点击「上传」或「新建文件夹」"), this);
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("files-content"));
    content_->setMinimumHeight(0);
    // After a failed listing the error bar says it all; the content stays blank.
    failed_view_ = new QWidget(this);
    failed_view_->setObjectName(QStringLiteral("files-failed"));
    // The cast gives the initializer list a single element type, since list_ is a ListTable* and
    // the other views are QWidget*.
    for (QWidget* view : {static_cast<QWidget*>(list_), no_device_, loading_view_, failed_view_, empty_}) {
        content_->addWidget(view);
    }
    root->addWidget(content_, 1);
}

void FilesPage::connect_signals() {
    connect(crumbs_, &BreadcrumbBar::crumb_clicked, this, [this](const std::string& path) { navigate_to(path); });
    connect(up_, &QPushButton::clicked, this, [this] { go_up(); });
    connect(refresh_, &components::BusyButton::triggered, this, [this] { reload(); });
    connect(new_folder_, &QPushButton::clicked, this, [this] { begin_new_folder(); });
    connect(upload_, &components::BusyButton::triggered, this, [this] { upload(); });
    connect(download_, &QPushButton::clicked, this, [this] { download_selected(); });
    connect(rename_, &QPushButton::clicked, this, [this] { prompt_rename(); });
    connect(delete_, &QPushButton::clicked, this, [this] { delete_selected(); });
    connect(prompt_bar_, &NamePrompt::confirmed, this, [this] { confirm_prompt(); });
    connect(prompt_bar_, &NamePrompt::cancelled, this, [this] { cancel_prompt(); });
    // A click and Enter on a row do the same thing: open a folder or select a file. An invalid
    // index, such as a click below the last row, is ignored.
    const auto activate_at = [this](const QModelIndex& index) {
        if (index.isValid()) activate_entry(static_cast<size_t>(index.row()));
    };
    connect(list_, &QTableView::clicked, this, activate_at);
    connect(list_, &components::ListTable::row_entered, this, activate_at);
    // Moving the current row only changes the selection and never opens a folder; move_to_entry
    // checks the row against the entries.
    connect(list_, &components::ListTable::row_moved, this,
            [this](const QModelIndex& index) { move_to_entry(static_cast<size_t>(index.row())); });
}

void FilesPage::refresh() {
    // The selection goes to the model before the built() check, so the model stays in step even
    // while no widgets exist.
    model_->set_selected(selected_);
    // Every widget pointer is still null before build(), so nothing below may run until then.
    if (!built()) return;
    crumbs_->show_path(current_path_);
    refresh_->set_busy(loading_);
    upload_->set_busy(busy_);
    // Download, rename and delete all need a selected row; upload and new folder work on the
    // folder itself.
    const bool has_selection = selected_.has_value();
    download_->setEnabled(has_selection);
    rename_->setEnabled(has_selection);
    delete_->setEnabled(has_selection);
    progress_->setVisible(busy_);
    status_label_->setVisible(status_.has_value());
    status_label_->set_full_text(status_.value_or(QString()));
    // Refusals and failed operations are drawn in Danger, and progress and success in Accent.
    theme::set_text_role(status_label_, status_failed_ ? theme::TextRole::Danger : theme::TextRole::Accent);
    details_->setVisible(last_output_.has_value());
    // The details button appears only for the last finished operation that returned command
    // output; set_status and run_op clear it.
    if (last_output_) details_->set_output(last_output_->first, last_output_->second);
    prompt_bar_->show_mode(prompt_);
    error_bar_->setVisible(error_.has_value());
    error_bar_->set_message(error_.value_or(QString()));
    refresh_content();
}

void FilesPage::refresh_content() {
    const bool has_device = state_.active_serial.has_value();
    // Order matters. Rows win whenever a device is present, even during a reload or after an
    // error, because reload() keeps the rows of an unchanged folder. For example, refreshing
    // /sdcard with 12 rows shown keeps the list, while opening another folder empties entries_
    // first and so shows the loading view.
    if (!entries_.empty() && has_device) {
        content_->setCurrentWidget(list_);
    } else if (!has_device) {
        content_->setCurrentWidget(no_device_);
    } else if (loading_) {
        content_->setCurrentWidget(loading_view_);
    } else if (error_) {
        content_->setCurrentWidget(failed_view_);
    } else {
        content_->setCurrentWidget(empty_);
    }
}

// The list model is reset only when the entries are replaced, not on every
// redraw, so a long listing is not rebuilt for a status change.
void FilesPage::show_entries() {
    model_->set_entries(entries_);
    refresh();
}

void FilesPage::clear_listing() {
    // Bumping the number makes apply_listing drop any listing still running when it returns.
    ++listing_;
    // Forgetting the rows' device makes the next reload() treat any folder as new and empty the
    // rows before listing.
    entries_serial_.reset();
    entries_.clear();
    selected_.reset();
    loading_ = false;
    error_.reset();
    show_entries();
}

void FilesPage::on_device_changed() {
    const std::optional<std::string>& active = state_.active_serial;
    // The same serial, including both being absent, changes nothing, so unrelated AppState changes
    // keep the folder, selection and prompt.
    if (active == serial_) return;
    if (!active) {
        serial_.reset();
        clear_listing();
        return;
    }
    // A new device always starts at /sdcard with no open prompt; the previous device's folder is
    // not kept.
    serial_ = active;
    current_path_ = "/sdcard";
    prompt_ = PromptMode::None;
    reload();
}

void FilesPage::reload() {
    if (!state_.active_serial) {
        clear_listing();
        return;
    }
    // error_ is cleared so the error bar goes away while the new listing runs.
    loading_ = true;
    error_.reset();
    if (entries_serial_ != state_.active_serial || entries_dir_ != current_path_) {
        // Rows of another device or folder would offer their operations under
        // this path bar; the loading state stands in for them instead.
        entries_serial_ = state_.active_serial;
        entries_dir_ = current_path_;
        entries_.clear();
        selected_.reset();
        show_entries();
    } else {
        refresh();
    }
    // Numbering each request lets apply_listing recognise the latest one. For example, two quick
    // refreshes take numbers 5 and 6; if 5 ends after 6, it is dropped.
    const uint64_t listing = ++listing_;
    run_job(
        this,
        [adb = state_.adb_path.string(), serial = *state_.active_serial, dir = current_path_] {
            return tarvintel_core::adb_list_dir(adb, serial, dir);
        },
        [this, listing, serial = *state_.active_serial, dir = current_path_](Result<std::vector<FileEntry>> result) {
            apply_listing(listing, serial, dir, std::move(result));
        });
}

void FilesPage::apply_listing(uint64_t listing, const std::string& listed_serial, const std::string& listed_dir,
                              Result<std::vector<FileEntry>> result) {
    // Only the listing asked for last is shown: an earlier one that ends
    // later is of a folder or device the user has left, and showing it would
    // put another folder's rows under the path bar.
    if (listing != listing_ || serial_ != listed_serial) return;
    loading_ = false;
    // Row indexes of the old listing mean nothing in the new one, so the selection is cleared even
    // on a plain refresh of the same folder.
    selected_.reset();
    entries_serial_ = listed_serial;
    entries_dir_ = listed_dir;
    if (result) {
        entries_ = std::move(*result);
        // The rows are sorted before the model gets them, so selected_ and the row numbers passed
        // to activate_entry index the sorted order.
        tarvintel_core::files::sort_entries(entries_);
        error_.reset();
    } else {
        const std::string text = result.error().fmt();
        error_ = QString::fromStdString(text);
        // On failure the rows go too, so refresh_content shows the blank failed view under the
        // error bar.
        entries_.clear();
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "加载目录失败：" + text);
    }
    show_entries();
}

void FilesPage::activate_entry(size_t index) {
    // Guards against an index from the view that no longer matches entries_.
    if (index >= entries_.size()) return;
    const FileEntry& entry = entries_[index];
    // A file only becomes the selection; a folder opens, and open_folder drops the selection.
    if (!entry.is_dir) {
        selected_ = index;
        refresh();
        return;
    }
    // The dot rows resolve against entries_dir_, the folder the rows came from; "." relists that
    // same folder.
    if (entry.name == ".") {
        open_folder(entries_dir_);
    } else if (entry.name == "..") {
        open_folder(tarvintel_core::files::parent_dir(entries_dir_));
    } else {
        open_folder(join_path(entries_dir_, entry.name));
    }
}

void FilesPage::move_to_entry(size_t index) {
    if (index >= entries_.size()) return;
    // A folder row clears the selection, so download, rename and delete are disabled while it is
    // the current row.
    selected_ = entries_[index].is_dir ? std::nullopt : std::optional<size_t>(index);
    refresh();
}

void FilesPage::navigate_to(const std::string& path) { open_folder(path); }

// Works from current_path_, so going up still works while the new folder is loading.
void FilesPage::go_up() { open_folder(tarvintel_core::files::parent_dir(current_path_)); }

void FilesPage::open_folder(std::string path) {
    // After this, reload() empties the rows only if the path differs from entries_dir_; activating
    // "." keeps them during the relist.
    current_path_ = std::move(path);
    selected_.reset();
    reload();
}

// ---- file operations: upload, download, new folder, rename, delete ----

const FileEntry* FilesPage::selected_entry() const {
    // The index is also checked against the rows, so an index from before the rows shrank gives
    // nullptr instead of an out-of-range read.
    if (!selected_ || *selected_ >= entries_.size()) return nullptr;
    return &entries_[*selected_];
}

// Used for refusals that start no job, so it always draws the status as a failure.
void FilesPage::set_status(QString text) {
    status_ = std::move(text);
    status_failed_ = true;
    last_output_.reset();  // it belonged to the status this one replaces
    refresh();
}

// Gives the adb path and the active serial. Without a device it sets the page error, not the
// status, so the error bar shows it.
std::optional<std::pair<std::string, std::string>> FilesPage::device_or_error() {
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        refresh();
        return std::nullopt;
    }
    return std::make_pair(state_.adb_path.string(), *state_.active_serial);
}

std::optional<std::pair<std::string, std::string>> FilesPage::row_device_or_error() {
    // Still fails without an active device, but then takes the serial the rows were listed from.
    // For example, rows listed from device A act on A.
    auto device = device_or_error();
    if (device && entries_serial_) device->second = *entries_serial_;
    return device;
}

void FilesPage::upload() {
    const std::string local = trimmed(upload_input_->text());
    // An empty path gives a status, not an error, and starts no job.
    if (local.empty()) return set_status(QStringLiteral("请先填写要上传的本地文件路径"));
    const std::optional<std::string> name = upload_file_name(local);
    if (!name) return set_status(QStringLiteral("无法从本地路径解析文件名"));
    // The remote file keeps the local file's name and goes into the folder the path bar shows.
    const std::string remote = join_path(current_path_, *name);
    const auto device = device_or_error();
    if (!device) return;
    // list_again is true, so the folder is relisted and the uploaded file appears.
    run_op(QStringLiteral("上传"), true, [adb = device->first, serial = device->second, local, remote] {
        return tarvintel_core::adb_push(adb, serial, std::filesystem::path(local), remote);
    });
}

void FilesPage::download_selected() {
    const FileEntry* entry = selected_entry();
    if (entry == nullptr) return set_status(QStringLiteral("请先选择要下载的文件"));
    if (entry->is_dir) return set_status(QStringLiteral("不能下载目录"));
    // Checked against a stand-in folder here, so a refusal needs no job.
    if (!download_target("/", entry->name)) {
        return set_status(QStringLiteral("不能下载名为 %1 的条目").arg(QString::fromStdString(entry->name)));
    }
    // The remote path is built from entries_dir_, the folder of the selected row.
    const std::string remote = join_path(entries_dir_, entry->name);
    const auto device = row_device_or_error();
    if (!device) return;
    // The job writes the local path it saved to here, and run_op's callback reads it after the job
    // ends, so the success status can name the saved file.
    auto saved_to = std::make_shared<QString>();
    // False, because a download changes nothing in the remote folder and needs no relist.
    run_op(
        QStringLiteral("下载"), false,
        [adb = device->first, serial = device->second, remote, name = entry->name, saved_to]() -> Result<AdbOutput> {
            // The download folder is made inside the job; if that fails, the failure is returned
            // as the job's error and shown as a failed operation.
            auto folder = ensure_download_dir();
            if (!folder) return folder.error();
            // The name was already accepted by download_target before the job started, so the
            // optional is taken as set.
            const std::filesystem::path local = *download_target(*folder, name);
            *saved_to = QString::fromStdString(local.string());
            return tarvintel_core::adb_pull_entry(adb, serial, remote, local);
        },
        saved_to);
}

void FilesPage::begin_new_folder() {
    // prompt_ is set and drawn through refresh() before ask() fills in the starting text.
    prompt_ = PromptMode::NewFolder;
    refresh();
    prompt_bar_->ask(QString());
}

void FilesPage::prompt_rename() {
    const FileEntry* entry = selected_entry();
    if (entry == nullptr) return set_status(QStringLiteral("请先选择要重命名的文件或目录"));
    prompt_ = PromptMode::Rename;
    refresh();
    // A rename starts from the entry's current name.
    prompt_bar_->ask(QString::fromStdString(entry->name));
}

void FilesPage::cancel_prompt() {
    prompt_ = PromptMode::None;
    refresh();
}

void FilesPage::confirm_prompt() {
    // A confirm signal with no prompt open does nothing.
    if (prompt_ == PromptMode::None) return;
    const std::string name = trimmed(prompt_bar_->name());
    // A refused name leaves prompt_ unchanged, so the prompt stays open for another try.
    if (const std::optional<QString> refusal = name_refusal(name)) return set_status(*refusal);
    const PromptMode mode = prompt_;
    // The prompt closes before the device check, so a missing device leaves it closed with the
    // error bar shown.
    prompt_ = PromptMode::None;
    if (mode == PromptMode::NewFolder) {
        const auto device = device_or_error();
        if (!device) return;
        // A new folder goes into current_path_, the folder the path bar shows.
        run_op(QStringLiteral("新建文件夹"), true,
               [adb = device->first, serial = device->second, target = join_path(current_path_, name)] {
                   return tarvintel_core::adb_mkdir(adb, serial, target);
               });
        return;
    }
    const auto device = row_device_or_error();
    if (!device) return;
    const FileEntry* entry = selected_entry();
    // The selection can be gone by now, for example after a relist cleared it; then only the
    // closed prompt is redrawn.
    if (entry == nullptr) return refresh();
    // The entry is renamed within the folder and on the device its row came from.
    run_op(
        QStringLiteral("重命名"), true,
        [adb = device->first, serial = device->second, from = join_path(entries_dir_, entry->name),
         target = join_path(entries_dir_, name)] { return tarvintel_core::adb_move_entry(adb, serial, from, target); });
}

void FilesPage::delete_selected() {
    const FileEntry* entry = selected_entry();
    if (entry == nullptr) return set_status(QStringLiteral("请先选择要删除的文件或目录"));
    std::string path = join_path(entries_dir_, entry->name);
    // Folders are removed recursively; files are not.
    const bool recursive = entry->is_dir;
    const auto device = row_device_or_error();
    if (!device) return;
    // The path, device and recursion flag are captured now, so a selection change while the dialog
    // is open does not change what is deleted.
    dialogs::confirm_delete_file(
        this, QString::fromStdString(entry->name),
        guarded(this, [this, adb = device->first, serial = device->second, path = std::move(path),
                       recursive](QWidget*) { on_delete_confirmed(adb, serial, path, recursive); }));
}

void FilesPage::on_delete_confirmed(std::string adb, std::string serial, std::string path, bool recursive) {
    run_op(QStringLiteral("删除"), true,
           [adb = std::move(adb), serial = std::move(serial), path = std::move(path), recursive] {
               return tarvintel_core::adb_remove_entry(adb, serial, path, recursive);
           });
}

void FilesPage::run_op(const QString& name, bool list_again, OpJob job, std::shared_ptr<const QString> done_detail) {
    // Marks the page busy, shows the operation's name with an ellipsis and drops the previous
    // output before the job starts.
    busy_ = true;
    status_ = name + QStringLiteral("…");
    status_failed_ = false;
    last_output_.reset();
    refresh();
    // done_detail is dereferenced only in the result callback, after the job has had its chance to
    // write it.
    run_job(this, std::move(job), [this, name, list_again, done_detail](Result<AdbOutput> result) {
        apply_op_result(name, list_again, std::move(result), done_detail ? *done_detail : QString());
    });
}

void FilesPage::apply_op_result(const QString& name, bool list_again, Result<AdbOutput> result,
                                const QString& done_detail) {
    busy_ = false;
    // An error result carries no AdbOutput, so last_output_ stays empty and the function returns
    // here without relisting.
    if (!result) {
        status_ = QStringLiteral("%1 失败：%2").arg(name, QString::fromStdString(result.error().fmt()));
        status_failed_ = true;
        tarvintel_core::app_log(tarvintel_core::LogLevel::Error, status_->toStdString());
        refresh();
        return;
    }
    last_output_ = std::make_pair(name, components::command_output_text(*result));
    // A command that ran but exited non-zero keeps its output for the details button but counts as
    // a failure; exit code 1, for example, gives the failed-with-code status in Danger.
    status_failed_ = result->exit_code != 0;
    if (result->exit_code == 0) {
        status_ = done_detail.isEmpty() ? QStringLiteral("%1 完成").arg(name)
                                        : QStringLiteral("%1 完成：%2").arg(name, done_detail);
    } else {
        status_ = QStringLiteral("%1 失败（退出码 %2）").arg(name).arg(result->exit_code);
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, status_->toStdString());
    }
    refresh();
    // The relist also follows a non-zero exit, so the folder shows what the device now holds.
    if (list_again) reload();
}

}  // namespace tarvintel_ui::pages::files
