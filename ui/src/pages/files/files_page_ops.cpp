// The file operations of the files page: upload, download, new folder,
// rename and delete, their name prompt and the shared runner.
#include <QLineEdit>

#include <filesystem>
#include <memory>
#include <optional>

#include "adb/files.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "dialogs/common/confirmations.h"
#include "state/guarded.h"
#include "components/command_output.h"
#include "pages/files/local_paths.h"
#include "pages/files/files_page.h"
#include "state/run_job.h"
#include "base/unicode.h"

namespace tarvintel_ui::pages::files {

using tarvintel_core::AdbOutput;
using tarvintel_core::Result;
using tarvintel_core::files::FileEntry;
using tarvintel_core::files::join_path;

namespace {

// Trims the UTF-8 bytes of the text, so checks and remote paths never see the characters that the
// core trim removes at either end.
std::string trimmed(const QString& text) {
    const std::string bytes = text.toStdString();
    return std::string(tarvintel_core::unicode::trim(bytes));
}

// Why a typed name may not be created or renamed to, none when it may. "."
// and ".." name the folder itself and its parent: a rename to them would
// move the entry out of sight instead.
std::optional<QString> name_refusal(const std::string& name) {
    // Checked in order (empty, then slash, then the two dot names), and the first refusal found is
    // the one shown.
    if (name.empty()) return QStringLiteral("名称不能为空");
    if (name.find('/') != std::string::npos) return QStringLiteral("名称不能包含 /");
    if (name == "." || name == "..") return QStringLiteral("名称不能为 . 或 ..");
    return std::nullopt;
}

}  // namespace

// Returns nullptr when nothing is selected or the index is past the rows; for example, selected_
// of 4 with only 3 rows.
const FileEntry* FilesPage::selected_entry() const {
    if (!selected_ || *selected_ >= entries_.size()) return nullptr;
    return &entries_[*selected_];
}

// Used for refusals that start no job, so the status is always drawn as a failure.
void FilesPage::set_status(QString text) {
    status_ = std::move(text);
    status_failed_ = true;
    refresh();
}

// Without a device it sets the page error and redraws; otherwise it returns the adb path and
// active serial for the job to capture.
std::optional<std::pair<std::string, std::string>> FilesPage::device_or_error() {
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        refresh();
        return std::nullopt;
    }
    return std::make_pair(state_.adb_path.string(), *state_.active_serial);
}

void FilesPage::upload() {
    const std::string local = trimmed(upload_input_->text());
    // An empty path is refused with a status and starts no job.
    if (local.empty()) return set_status(QStringLiteral("请先填写要上传的本地文件路径"));
    const std::optional<std::string> name = upload_file_name(local);
    if (!name) return set_status(QStringLiteral("无法从本地路径解析文件名"));
    const std::string remote = join_path(current_path_, *name);
    const auto device = device_or_error();
    if (!device) return;
    // Relists after the push so the new file shows in the folder.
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
    // The remote path joins current_path_ with the selected row's name.
    const std::string remote = join_path(current_path_, entry->name);
    const auto device = device_or_error();
    if (!device) return;
    // Written by the job and read by run_op's callback after the job ends, so the success status
    // can name the saved file.
    auto saved_to = std::make_shared<QString>();
    run_op(QStringLiteral("下载"), false,
           [adb = device->first, serial = device->second, remote, name = entry->name, saved_to]() -> Result<AdbOutput> {
               // The folder is created inside the job, and a failure there becomes the job's error
               // result.
               auto folder = ensure_download_dir();
               if (!folder) return folder.error();
               const std::filesystem::path local = *download_target(*folder, name);
               *saved_to = QString::fromStdString(local.string());
               return tarvintel_core::adb_pull_entry(adb, serial, remote, local);
           },
           saved_to);
}

void FilesPage::begin_new_folder() {
    prompt_ = PromptMode::NewFolder;
    // Empties the field so a new folder starts with no name.
    name_input_->clear();
    refresh();
    focus_name_input();
}

void FilesPage::prompt_rename() {
    const FileEntry* entry = selected_entry();
    if (entry == nullptr) return set_status(QStringLiteral("请先选择要重命名的文件或目录"));
    prompt_ = PromptMode::Rename;
    // A rename starts from the entry's current name.
    name_input_->setText(QString::fromStdString(entry->name));
    refresh();
    focus_name_input();
}

// Typing goes straight into the name, and Enter confirms it instead of
// clicking the button that opened the prompt again.
void FilesPage::focus_name_input() {
    name_input_->setFocus(Qt::OtherFocusReason);
    // Selecting all lets typing replace the whole starting name.
    name_input_->selectAll();
}

void FilesPage::cancel_prompt() {
    prompt_ = PromptMode::None;
    refresh();
}

void FilesPage::confirm_prompt() {
    // A confirm with no prompt open does nothing.
    if (prompt_ == PromptMode::None) return;
    const std::string name = trimmed(name_input_->text());
    // A refused name keeps the prompt open, because prompt_ has not been reset yet.
    if (const std::optional<QString> refusal = name_refusal(name)) return set_status(*refusal);
    const PromptMode mode = prompt_;
    // The prompt closes before the device check, so a missing device leaves it closed with the
    // error bar shown.
    prompt_ = PromptMode::None;
    const auto device = device_or_error();
    if (!device) return;
    // Both a new folder and a rename target the typed name inside current_path_.
    const std::string target = join_path(current_path_, name);
    if (mode == PromptMode::NewFolder) {
        run_op(QStringLiteral("新建文件夹"), true, [adb = device->first, serial = device->second, target] {
            return tarvintel_core::adb_mkdir(adb, serial, target);
        });
        return;
    }
    const FileEntry* entry = selected_entry();
    // If the selection is gone, only the now-closed prompt is redrawn.
    if (entry == nullptr) return refresh();
    run_op(QStringLiteral("重命名"), true,
           [adb = device->first, serial = device->second, from = join_path(current_path_, entry->name), target] {
               return tarvintel_core::adb_move_entry(adb, serial, from, target);
           });
}

void FilesPage::delete_selected() {
    const FileEntry* entry = selected_entry();
    if (entry == nullptr) return set_status(QStringLiteral("请先选择要删除的文件或目录"));
    std::string path = join_path(current_path_, entry->name);
    // Folders are removed recursively; files are not.
    const bool recursive = entry->is_dir;
    const auto device = device_or_error();
    if (!device) return;
    // The path and device are captured before the dialog opens, so a selection change while it is
    // open does not change what is deleted.
    dialogs::confirm_delete_file(this, QString::fromStdString(entry->name),
                                 guarded(this, [this, adb = device->first, serial = device->second,
                                                path = std::move(path), recursive](QWidget*) {
                                     on_delete_confirmed(adb, serial, path, recursive);
                                 }));
}

void FilesPage::on_delete_confirmed(std::string adb, std::string serial, std::string path, bool recursive) {
    run_op(QStringLiteral("删除"), true,
           [adb = std::move(adb), serial = std::move(serial), path = std::move(path), recursive] {
               return tarvintel_core::adb_remove_entry(adb, serial, path, recursive);
           });
}

void FilesPage::run_op(const QString& name, bool list_again, OpJob job, std::shared_ptr<const QString> done_detail) {
    // The status shows the operation's name with an ellipsis, and the previous output is dropped
    // before the job starts.
    busy_ = true;
    status_ = name + QStringLiteral("…");
    status_failed_ = false;
    last_output_.reset();
    refresh();
    run_job(this, std::move(job), [this, name, list_again, done_detail](Result<AdbOutput> result) {
        apply_op_result(name, list_again, std::move(result), done_detail ? *done_detail : QString());
    });
}

void FilesPage::apply_op_result(const QString& name, bool list_again, Result<AdbOutput> result,
                                const QString& done_detail) {
    busy_ = false;
    // An error result has no command output, so there is no details button and no relist.
    if (!result) {
        status_ = QStringLiteral("%1 失败：%2").arg(name, QString::fromStdString(result.error().fmt()));
        status_failed_ = true;
        tarvintel_core::app_log(tarvintel_core::LogLevel::Error, status_->toStdString());
        refresh();
        return;
    }
    last_output_ = std::make_pair(name, components::command_output_text(*result));
    // A non-zero exit keeps the command's output but is drawn as a failure.
    status_failed_ = result->exit_code != 0;
    if (result->exit_code == 0) {
        status_ = done_detail.isEmpty() ? QStringLiteral("%1 完成").arg(name)
                                        : QStringLiteral("%1 完成：%2").arg(name, done_detail);
    } else {
        status_ = QStringLiteral("%1 失败（退出码 %2）").arg(name).arg(result->exit_code);
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, status_->toStdString());
    }
    refresh();
    // The relist also runs after a non-zero exit, so the folder shows its current contents.
    if (list_again) reload();
}

}  // namespace tarvintel_ui::pages::files
