#pragma once

#include <QString>
#include "pages/deferred_page.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"
#include "device/files.h"
#include "pages/files/name_prompt.h"

class QFrame;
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

namespace tarvintel_ui::pages::files {

class BreadcrumbBar;
class FilesModel;

// The remote file manager: one folder of the active device at a time, as
// its "ls -la" lists it, with upload, download, new folder, rename and
// delete. Every adb call runs as a job; results return to the UI thread and
// are dropped once the page is gone.
class FilesPage : public DeferredPage {
    Q_OBJECT
public:
    FilesPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

    // Navigation and listing.
    void on_device_changed();
    void reload();
    void activate_entry(size_t index);
    // The keyboard's current row: a file becomes the selection, a folder
    // clears it (Enter opens it).
    void move_to_entry(size_t index);
    void navigate_to(const std::string& path);
    void go_up();

    // File operations.
    void upload();
    void download_selected();
    void begin_new_folder();
    void prompt_rename();
    void cancel_prompt();
    void confirm_prompt();
    void delete_selected();

    const std::string& current_path() const { return current_path_; }
    const std::vector<tarvintel_core::files::FileEntry>& entries() const { return entries_; }
    std::optional<size_t> selected() const { return selected_; }
    const std::optional<QString>& status() const { return status_; }
    const std::optional<QString>& error() const { return error_; }
    PromptMode prompt() const { return prompt_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }

private:
    using OpJob = std::function<tarvintel_core::Result<tarvintel_core::AdbOutput>()>;

    void build() override;
    void build_ui();
    void connect_signals();
    // Writes the state into the widgets.
    void refresh();
    void refresh_content();
    void show_entries();

    void clear_listing();
    void apply_listing(uint64_t listing, const std::string& listed_serial, const std::string& listed_dir,
                       tarvintel_core::Result<std::vector<tarvintel_core::files::FileEntry>> result);
    void open_folder(std::string path);
    void set_status(QString text);
    // Runs the checks every starter ends with; false (error set) without a device.
    std::optional<std::pair<std::string, std::string>> device_or_error();
    // The same, with the device the rows came from.
    std::optional<std::pair<std::string, std::string>> row_device_or_error();
    void on_delete_confirmed(std::string adb, std::string serial, std::string path, bool recursive);
    // `done_detail`, filled in by the job, follows "完成" in the status.
    void run_op(const QString& name, bool list_again, OpJob job, std::shared_ptr<const QString> done_detail = {});
    void apply_op_result(const QString& name, bool list_again, tarvintel_core::Result<tarvintel_core::AdbOutput> result,
                         const QString& done_detail);
    const tarvintel_core::files::FileEntry* selected_entry() const;

    AppState& state_;

    std::optional<size_t> selected_;
    std::string current_path_ = "/sdcard";
    std::vector<tarvintel_core::files::FileEntry> entries_;
    // The device and folder `entries_` came from: the rows' operations act
    // there. Listing another device or folder empties the rows first, so the
    // rows shown are always of the device and folder the page shows.
    std::optional<std::string> entries_serial_;
    std::string entries_dir_ = "/sdcard";
    uint64_t listing_ = 0;  // the number of the listing asked for last
    std::optional<QString> error_;
    std::optional<std::string> serial_;
    std::optional<QString> status_;
    bool status_failed_ = false;  // drawn in the error colour
    std::optional<std::pair<QString, QString>> last_output_;
    bool loading_ = false;
    bool busy_ = false;
    PromptMode prompt_ = PromptMode::None;

    FilesModel* model_ = nullptr;
    BreadcrumbBar* crumbs_ = nullptr;
    QPushButton* up_ = nullptr;
    components::BusyButton* refresh_ = nullptr;
    QPushButton* new_folder_ = nullptr;
    QLineEdit* upload_input_ = nullptr;
    components::BusyButton* upload_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    QWidget* progress_ = nullptr;
    components::ElidedLabel* status_label_ = nullptr;
    dialogs::OutputButton* details_ = nullptr;
    NamePrompt* prompt_bar_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    QStackedWidget* content_ = nullptr;
    components::ListTable* list_ = nullptr;
    QWidget* no_device_ = nullptr;
    QWidget* loading_view_ = nullptr;
    QWidget* failed_view_ = nullptr;
    QWidget* empty_ = nullptr;
};

}  // namespace tarvintel_ui::pages::files
