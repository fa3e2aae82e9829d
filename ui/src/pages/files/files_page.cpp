#include "pages/files/files_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "adb/files.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "components/busy_button.h"
#include "components/empty_state.h"
#include "components/elided_label.h"
#include "components/error_bar.h"
#include "components/loading.h"
#include "dialogs/common/output_button.h"
#include "theme/icons.h"
#include "pages/files/breadcrumb_bar.h"
#include "pages/files/files_model.h"
#include "pages/files/name_delegate.h"
#include "components/list_table.h"
#include "components/toolbar.h"
#include "state/run_job.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::files {

using tarvintel_core::CoreError;
using tarvintel_core::Result;
using tarvintel_core::files::FileEntry;

FilesPage::FilesPage(AppState& state, QWidget* parent, PageBuild build)
    : DeferredPage(build, parent), state_(state) {
    setObjectName(QStringLiteral("files-page"));
    model_ = new FilesModel(this);
    connect(&state_, &AppState::changed, this, [this] { on_device_changed(); });
    build_when_due();
    on_device_changed();
}

void FilesPage::build() {
    build_ui();
    connect_signals();
    refresh();
}

void FilesPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    QFrame* nav = components::make_bar(this, 48);
    crumbs_ = new BreadcrumbBar(nav);
    up_ = components::tool_button(QStringLiteral("files-up"), QStringLiteral("arrow-up"), QStringLiteral("上一级"), nav);
    refresh_ = new components::BusyButton(QStringLiteral("files-refresh"), QStringLiteral("刷新"), QStringLiteral("refresh-cw"), nav);
    new_folder_ = components::tool_button(QStringLiteral("files-new-folder"), QStringLiteral("plus"), QStringLiteral("新建文件夹"), nav);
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
    upload_ = new components::BusyButton(QStringLiteral("files-upload"), QStringLiteral("上传"), QStringLiteral("arrow-up"), actions);
    download_ = components::tool_button(QStringLiteral("files-download"), QStringLiteral("arrow-down"), QStringLiteral("下载"), actions);
    rename_ = components::tool_button(QStringLiteral("files-rename"), QStringLiteral("replace"), QStringLiteral("重命名"), actions);
    delete_ = components::tool_button(QStringLiteral("files-delete"), QStringLiteral("delete"), QStringLiteral("删除"), actions);
    delete_->setProperty("variant", QStringLiteral("danger"));
    progress_ = components::progress_box(QStringLiteral("files-progress"), 160, actions);
    status_label_ = components::status_label(QStringLiteral("files-status"), 320, actions);
    details_ = new dialogs::OutputButton(QStringLiteral("files-details"), actions);
    QHBoxLayout* action_row = components::bar_layout(actions);
    action_row->addWidget(components::bar_label(QStringLiteral("本地路径"), 12, true, actions));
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

    prompt_bar_ = components::make_bar(this, 46);
    prompt_bar_->setObjectName(QStringLiteral("files-prompt"));
    theme::set_palette_style_sheet(prompt_bar_, QStringLiteral("QFrame#files-prompt { border: none; border-bottom: 1px solid {border};"
                                                               " background: {accent@0.1}; }"));
    prompt_label_ = components::bar_label(QString(), 12, false, prompt_bar_);
    name_input_ = new QLineEdit(prompt_bar_);
    name_input_->setObjectName(QStringLiteral("files-name"));
    name_input_->setPlaceholderText(QStringLiteral("名称"));
    name_input_->setFixedWidth(240);
    prompt_ok_ = new QPushButton(QStringLiteral("确定"), prompt_bar_);
    prompt_ok_->setObjectName(QStringLiteral("files-prompt-ok"));
    prompt_ok_->setProperty("variant", QStringLiteral("primary"));
    prompt_cancel_ = new QPushButton(QStringLiteral("取消"), prompt_bar_);
    prompt_cancel_->setObjectName(QStringLiteral("files-prompt-cancel"));
    for (QWidget* item : {static_cast<QWidget*>(prompt_label_), static_cast<QWidget*>(name_input_),
                          static_cast<QWidget*>(prompt_ok_), static_cast<QWidget*>(prompt_cancel_)}) {
        components::bar_layout(prompt_bar_)->addWidget(item);
    }
    components::bar_layout(prompt_bar_)->addStretch(1);
    root->addWidget(prompt_bar_);

    error_bar_ = new components::ErrorBar(QString(), nullptr, this);
    root->addWidget(error_bar_);

    list_ = components::make_list_table(QStringLiteral("files-list"), model_, 30,
                            {{FilesModel::Name, 0}, {FilesModel::Size, 90}, {FilesModel::Permissions, 120},
                             {FilesModel::Modified, 150}},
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
    connect(prompt_ok_, &QPushButton::clicked, this, [this] { confirm_prompt(); });
    connect(prompt_cancel_, &QPushButton::clicked, this, [this] { cancel_prompt(); });
    connect(name_input_, &QLineEdit::returnPressed, this, [this] { confirm_prompt(); });
    const auto activate_at = [this](const QModelIndex& index) {
        if (index.isValid()) activate_entry(static_cast<size_t>(index.row()));
    };
    connect(list_, &QTableView::clicked, this, activate_at);
    connect(list_, &components::ListTable::row_entered, this, activate_at);
    connect(list_, &components::ListTable::row_moved, this, [this](const QModelIndex& index) { move_to_entry(static_cast<size_t>(index.row())); });
}

void FilesPage::refresh() {
    model_->set_selected(selected_);
    if (!built()) return;
    crumbs_->show_path(current_path_);
    refresh_->set_busy(loading_);
    upload_->set_busy(busy_);
    const bool has_selection = selected_.has_value();
    download_->setEnabled(has_selection);
    rename_->setEnabled(has_selection);
    delete_->setEnabled(has_selection);
    progress_->setVisible(busy_);
    status_label_->setVisible(status_.has_value());
    status_label_->set_full_text(status_.value_or(QString()));
    theme::set_text_role(status_label_, status_failed_ ? theme::TextRole::Danger : theme::TextRole::Accent);
    details_->setVisible(last_output_.has_value());
    if (last_output_) details_->set_output(last_output_->first, last_output_->second);
    prompt_bar_->setVisible(prompt_ != PromptMode::None);
    prompt_label_->setText(prompt_ == PromptMode::Rename ? QStringLiteral("新名称") : QStringLiteral("新建文件夹名称"));
    error_bar_->setVisible(error_.has_value());
    error_bar_->set_message(error_.value_or(QString()));
    refresh_content();
}

void FilesPage::refresh_content() {
    const bool has_device = state_.active_serial.has_value();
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
    entries_.clear();
    selected_.reset();
    loading_ = false;
    error_.reset();
    show_entries();
}

void FilesPage::on_device_changed() {
    const std::optional<std::string>& active = state_.active_serial;
    if (active == serial_) return;
    if (!active) {
        serial_.reset();
        clear_listing();
        return;
    }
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
    loading_ = true;
    error_.reset();
    refresh();
    run_job(this,
            [adb = state_.adb_path.string(), serial = *state_.active_serial, dir = current_path_] {
                return tarvintel_core::adb_list_dir(adb, serial, dir);
            },
            [this, serial = *state_.active_serial](Result<std::vector<FileEntry>> result) {
                apply_listing(serial, std::move(result));
            });
}

void FilesPage::apply_listing(const std::string& listed_serial, Result<std::vector<FileEntry>> result) {
    // A listing of a device the page has since left would show that device's
    // folder, or its error, as the new one's.
    if (serial_ != listed_serial) return;
    loading_ = false;
    selected_.reset();
    if (result) {
        entries_ = std::move(*result);
        tarvintel_core::files::sort_entries(entries_);
        error_.reset();
    } else {
        const std::string text = result.error().fmt();
        error_ = QString::fromStdString(text);
        entries_.clear();
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "加载目录失败：" + text);
    }
    show_entries();
}

void FilesPage::activate_entry(size_t index) {
    if (index >= entries_.size()) return;
    const FileEntry& entry = entries_[index];
    if (!entry.is_dir) {
        selected_ = index;
        refresh();
        return;
    }
    if (entry.name == ".") {
        open_folder(current_path_);
    } else if (entry.name == "..") {
        open_folder(tarvintel_core::files::parent_dir(current_path_));
    } else {
        open_folder(tarvintel_core::files::join_path(current_path_, entry.name));
    }
}

void FilesPage::move_to_entry(size_t index) {
    if (index >= entries_.size()) return;
    selected_ = entries_[index].is_dir ? std::nullopt : std::optional<size_t>(index);
    refresh();
}

void FilesPage::navigate_to(const std::string& path) { open_folder(path); }

void FilesPage::go_up() { open_folder(tarvintel_core::files::parent_dir(current_path_)); }

void FilesPage::open_folder(std::string path) {
    current_path_ = std::move(path);
    selected_.reset();
    reload();
}

}  // namespace tarvintel_ui::pages::files
