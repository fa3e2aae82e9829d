#include "pages/apps/apps_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "adb/apps.h"
#include "agent/client.h"
#include "agent/image.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "components/elided_label.h"
#include "components/error_bar.h"
#include "pages/apps/app_detail_dialog.h"
#include "dialogs/common/output_button.h"
#include "pages/apps/apps_content.h"
#include "pages/apps/apps_top_bar.h"
#include "pages/apps/separator.h"
#include "state/run_job.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::apps {
namespace {

using tarvintel_core::LogLevel;
using tarvintel_core::Result;

QString agent_status_label(AgentStatus status) {
    switch (status) {
        case AgentStatus::Deploying: return QStringLiteral("部署中");
        case AgentStatus::Ready: return QStringLiteral("已就绪");
        case AgentStatus::Failed: return QStringLiteral("部署失败");
        case AgentStatus::NotDeployed: break;
    }
    return QStringLiteral("未部署");
}

}  // namespace

AppsPage::AppsPage(AppState& state, QWidget* parent, PageBuild build) : DeferredPage(build, parent), state_(state) {
    setObjectName(QStringLiteral("apps-page"));
    connect(&state_, &AppState::changed, this, [this] {
        on_device_changed();
        refresh();
    });
    build_when_due();
    on_device_changed();
    refresh();
}

void AppsPage::build() {
    build_ui();
    connect_signals();
    refresh_rows();
    refresh();
}

void AppsPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    top_bar_ = new AppsTopBar(this);
    root->addWidget(top_bar_);
    root->addWidget(separator(this));

    status_bar_ = new QWidget(this);
    status_bar_->setObjectName(QStringLiteral("apps-status-bar"));
    auto* status_column = new QVBoxLayout(status_bar_);
    status_column->setContentsMargins(0, 0, 0, 0);
    status_column->setSpacing(0);
    auto* status_row = new QHBoxLayout;
    status_column->addLayout(status_row);
    status_row->setContentsMargins(16, 6, 16, 6);
    status_row->setSpacing(10);
    progress_box_ = new QWidget(status_bar_);
    progress_box_->setFixedWidth(120);
    auto* progress_layout = new QHBoxLayout(progress_box_);
    progress_layout->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(progress_box_);
    progress_->setObjectName(QStringLiteral("apps-progress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_layout->addWidget(progress_);
    status_row->addWidget(progress_box_);
    status_label_ = new components::ElidedLabel(QString(), status_bar_);
    status_label_->setObjectName(QStringLiteral("apps-status"));
    theme::set_text_size(status_label_, 12);
    theme::set_text_role(status_label_, theme::TextRole::Accent);
    status_row->addWidget(status_label_);
    output_button_ = new dialogs::OutputButton(QStringLiteral("apps-view-output"), status_bar_);
    output_button_->setProperty("variant", QStringLiteral("ghost"));
    theme::set_text_size(output_button_, 12);
    status_row->addWidget(output_button_);
    status_row->addStretch(1);
    status_column->addWidget(separator(status_bar_));
    root->addWidget(status_bar_);

    auto* error_box = new QWidget(this);
    auto* error_layout = new QVBoxLayout(error_box);
    error_layout->setContentsMargins(16, 8, 16, 0);
    error_bar_ = new components::ErrorBar(QString(), nullptr, error_box);
    error_bar_->setObjectName(QStringLiteral("apps-error"));
    error_layout->addWidget(error_bar_);
    root->addWidget(error_box);
    error_box->setObjectName(QStringLiteral("apps-error-box"));

    content_ = new AppsContent(this);
    root->addWidget(content_, 1);
}

void AppsPage::connect_signals() {
    connect(top_bar_, &AppsTopBar::query_edited, this, &AppsPage::on_query_changed);
    connect(top_bar_, &AppsTopBar::filter_selected, this, [this](int index) { set_filter(filter_from_index(index)); });
    connect(top_bar_, &AppsTopBar::enable_agent_clicked, this, [this] { enable_agent(); });
    connect(top_bar_, &AppsTopBar::disable_agent_clicked, this, [this] { disable_agent(); });
    connect(top_bar_, &AppsTopBar::refresh_clicked, this, [this] { reload(); });
    connect(top_bar_, &AppsTopBar::install_clicked, this, [this] { pick_apk(); });
    connect(content_, &AppsContent::row_clicked, this, [this](int index) {
        if (index >= 0 && index < shown_count_) select_row(filter_by_query(rows_, query_)[static_cast<size_t>(index)]->package);
    });
    connect(content_, &AppsContent::action_clicked, this, &AppsPage::on_row_action);
}

// ---- state into widgets ----

void AppsPage::refresh() {
    if (!built()) return;
    const bool has_device = state_.active_serial.has_value();
    TopBarState bar;
    bar.count_text = QStringLiteral("共 %1 个%2%3")
                         .arg(rows_.size())
                         .arg(filter_noun(filter_), from_agent_ ? QStringLiteral("（助手）") : QString());
    // A build without the agent says so up front instead of offering a
    // deploy that cannot succeed.
    const bool built_in = tarvintel_core::agent::embedded_image().has_value();
    bar.agent_text = QStringLiteral("助手：") +
                     (built_in || state_.agent_session ? agent_status_label(state_.agent_status) : QStringLiteral("未内置"));
    bar.agent_running = state_.agent_session.has_value();
    bar.filter = filter_;
    const bool deploying = state_.agent_status == AgentStatus::Deploying;
    bar.enable_disabled = deploying || !has_device || state_.agent_session.has_value() || !built_in;
    if (!built_in) bar.enable_tooltip = QString::fromUtf8(tarvintel_core::agent::kNoImageReason);
    bar.enable_loading = deploying;
    bar.disable_disabled = !state_.agent_session.has_value();
    bar.refresh_loading = loading_;
    bar.install_disabled = !has_device || busy_;
    bar.install_loading = busy_;
    top_bar_->show_state(bar);

    refresh_status();
    error_bar_->set_message(error_.value_or(QString()));
    error_bar_->parentWidget()->setVisible(error_.has_value());

    ContentView view = ContentView::Table;
    if (!has_device) {
        view = ContentView::NoDevice;
    } else if (loading_ && rows_.empty()) {
        view = ContentView::Loading;
    } else if (!rows_.empty() && shown_count_ == 0) {
        view = ContentView::NoMatch;
    } else if (rows_.empty()) {
        view = ContentView::Empty;
    }
    content_->show_view(view, filter_);
}

void AppsPage::refresh_status() {
    if (!built()) return;
    status_bar_->setVisible(busy_ || status_.has_value() || last_output_.has_value());
    progress_box_->setVisible(busy_);
    status_label_->setVisible(status_.has_value());
    status_label_->set_full_text(status_.value_or(QString()));
    theme::set_text_role(status_label_, status_failed_ ? theme::TextRole::Danger : theme::TextRole::Accent);
    output_button_->setVisible(last_output_.has_value());
    if (last_output_) output_button_->set_output(last_output_->first, last_output_->second);
}

void AppsPage::set_status(QString text, bool failed) {
    status_ = std::move(text);
    status_failed_ = failed;
}

void AppsPage::refresh_rows() {
    std::vector<const AppRow*> shown = filter_by_query(rows_, query_);
    shown_count_ = static_cast<int>(shown.size());
    if (built()) content_->show_rows(std::move(shown), selected_);
}

// ---- the list ----

void AppsPage::on_query_changed(const QString& text) {
    query_ = text;
    refresh_rows();
    refresh();
}

void AppsPage::on_device_changed() {
    const std::optional<std::string>& selected = state_.active_serial;
    if (!selected) {
        if (!serial_) return;
        serial_.reset();
        rows_.clear();
        agent_rows_.clear();
        selected_.reset();
        loading_ = false;
        error_.reset();
        refresh_rows();
        refresh();
        return;
    }
    if (selected == serial_) return;
    serial_ = selected;
    reload();
}

void AppsPage::reload() {
    const std::optional<std::string> serial = state_.active_serial;
    if (!serial) {
        rows_.clear();
        selected_.reset();
        loading_ = false;
        error_.reset();
        refresh_rows();
        refresh();
        return;
    }
    loading_ = true;
    error_.reset();
    agent_rows_.clear();
    if (state_.agent_session) {
        from_agent_ = true;
        refresh();
        run_job(this, [session = *state_.agent_session] { return tarvintel_core::agent::list_apps(session); },
                [this, serial = *serial](Result<AgentList> result) {
                    if (is_stale_load(serial, std::nullopt)) return;
                    apply_agent_list(std::move(result));
                });
        return;
    }
    from_agent_ = false;
    refresh();
    run_job(this,
            [adb = state_.adb_path.string(), serial = *serial, filter = filter_] {
                return load_packages_job(adb, serial, filter);
            },
            [this, serial = *serial, filter = filter_](Result<PackageList> result) {
                if (is_stale_load(serial, filter)) return;
                apply_package_list(std::move(result));
            });
}

// A list started for another device, another tab or the other source would
// show the wrong apps; the load started since then brings the right ones.
bool AppsPage::is_stale_load(const std::string& serial, std::optional<AppFilter> adb_filter) const {
    if (state_.active_serial != serial || from_agent_ == adb_filter.has_value()) return true;
    return adb_filter && *adb_filter != filter_;
}

void AppsPage::apply_package_list(Result<PackageList> result) {
    loading_ = false;
    if (result) {
        std::vector<AppRow> rows;
        rows.reserve(result->size());
        for (const auto& package : *result) rows.push_back(AppRow::from_installed_package(package));
        sort_rows(rows);
        rows_ = std::move(rows);
        error_.reset();
    } else {
        const std::string text = result.error().fmt();
        error_ = QString::fromStdString(text);
        rows_.clear();
        tarvintel_core::app_log(LogLevel::Warn, "加载应用列表失败：" + text);
    }
    refresh_rows();
    refresh();
}

void AppsPage::apply_agent_list(Result<AgentList> result) {
    loading_ = false;
    if (result) {
        set_rows_from_agent(*result);
        error_.reset();
    } else {
        const std::string text = result.error().fmt();
        error_ = QString::fromStdString(text);
        rows_.clear();
        agent_rows_.clear();
        tarvintel_core::app_log(LogLevel::Warn, "加载助手应用列表失败：" + text);
    }
    refresh_rows();
    refresh();
}

void AppsPage::set_rows_from_agent(const AgentList& apps) {
    std::vector<AppRow> rows;
    rows.reserve(apps.size());
    for (const auto& app : apps) rows.push_back(AppRow::from_agent_app(app));
    sort_rows(rows);
    agent_rows_ = std::move(rows);
    rows_ = rows_of_filter(agent_rows_, filter_);
}

void AppsPage::set_filter(AppFilter filter) {
    if (filter == filter_) return;
    filter_ = filter;
    if (!from_agent_) {
        reload();
        return;
    }
    rows_ = rows_of_filter(agent_rows_, filter_);
    refresh_rows();
    refresh();
}

void AppsPage::select_row(const std::string& package) {
    selected_ = package;
    if (built()) content_->set_selected(selected_);
}

void AppsPage::on_row_action(int index, RowAction action) {
    if (index < 0 || index >= shown_count_) return;
    const AppRow& row = *filter_by_query(rows_, query_)[static_cast<size_t>(index)];
    const std::string package = row.package;
    const QString name = display_name(row);
    select_row(package);
    switch (action) {
        case RowAction::Detail: open_detail(package); break;
        case RowAction::Uninstall: confirm_uninstall(package, name); break;
        case RowAction::Clear: confirm_clear_data(package, name); break;
    }
}

std::optional<std::string> AppsPage::require_device() {
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        refresh();
    }
    return state_.active_serial;
}

void AppsPage::open_detail(const std::string& package) {
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    AppDetail::open(this, state_, *serial, package);
}

}  // namespace tarvintel_ui::pages::apps
