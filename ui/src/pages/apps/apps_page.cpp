/*
 * Runs the apps page. It follows the shared AppState and its AppOperations helper and loads the
 * active device's installed apps, either through adb for one filter tab at a time or from the
 * deployed agent all at once. It then draws its own fields into the top bar, status bar, error bar
 * and content area. Each change updates fields first, then refresh_rows recomputes the
 * query-filtered list and refresh repaints from the fields. Background work goes through run_job,
 * and each callback checks the device and source it was started for before applying anything.
 * Widgets exist only after build(), so both refresh functions check built().
 */
#include "pages/apps/apps_page.h"

#include <QVBoxLayout>

#include "adb/apps.h"
#include "agent/client.h"
#include "agent/deploy.h"
#include "agent/image.h"
#include "components/error_bar.h"
#include "pages/apps/app_detail_dialog.h"
#include "pages/apps/app_operations.h"
#include "pages/apps/apps_content.h"
#include "pages/apps/apps_top_bar.h"
#include "pages/apps/separator.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "store/app_log.h"

namespace tarvintel_ui::pages::apps {
namespace {

using tarvintel_core::LogLevel;
using tarvintel_core::Result;

// NotDeployed breaks to the shared fallback after the switch, which also catches any value not
// listed.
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

AppsPage::AppsPage(AppState& state, QWidget* parent, PageBuild build)
    : DeferredPage(build, parent), state_(state), operations_(new AppOperations(state, status_, this)) {
    setObjectName(QStringLiteral("apps-page"));
    // Every AppState change reruns the device check before repainting, so switching devices starts
    // a new load.
    connect(&state_, &AppState::changed, this, [this] {
        on_device_changed();
        refresh();
    });
    connect(operations_, &AppOperations::changed, this, [this] { refresh(); });
    connect(operations_, &AppOperations::error_changed, this,
            [this](const std::optional<QString>& error) { error_ = error; });
    connect(operations_, &AppOperations::reload_wanted, this, [this] { reload(); });
    build_when_due();
    // This runs before build(), so a load can start before any widget exists. Its result waits in
    // the fields until build() draws it.
    on_device_changed();
    refresh();
}

void AppsPage::build() {
    build_ui();
    connect_signals();
    // Pushes rows loaded before the build into the freshly made table.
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

    status_bar_ = new AppsStatusBar(this);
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
        // The index refers to the shown list, so it is mapped back by recomputing filter_by_query
        // on the same rows_ and query_; shown_count_ bounds it.
        if (index >= 0 && index < shown_count_)
            select_row(filter_by_query(rows_, query_)[static_cast<size_t>(index)]->package);
    });
    connect(content_, &AppsContent::action_clicked, this, &AppsPage::on_row_action);
}

// ---- state into widgets ----

void AppsPage::refresh() {
    if (!built()) return;
    const bool has_device = state_.active_serial.has_value();
    // A failed load has no list to count: the error bar stands in its place.
    const bool failed = has_device && !loading_ && rows_.empty() && list_failed_;
    TopBarState bar;
    if (!failed) {
        // Example: 12 agent rows on the System tab read "共 12 个系统应用（助手）".
        bar.count_text = QStringLiteral("共 %1 个%2%3")
                             .arg(rows_.size())
                             .arg(filter_noun(filter_), from_agent_ ? QStringLiteral("（助手）") : QString());
    }
    // A build without the agent says so up front instead of offering a
    // deploy that cannot succeed.
    const bool built_in = tarvintel_core::agent::embedded_image().has_value();
    bar.agent_text =
        QStringLiteral("助手：") +
        (built_in || state_.agent_session ? agent_status_label(state_.agent_status) : QStringLiteral("未内置"));
    bar.agent_running = state_.agent_session.has_value();
    bar.filter = filter_;
    const bool deploying = state_.agent_status == AgentStatus::Deploying;
    // Deploying is refused while a deploy runs, without a device, while a session already exists,
    // or when there is no image to deploy.
    bar.enable_disabled = deploying || !has_device || state_.agent_session.has_value() || !built_in;
    if (!built_in) bar.enable_tooltip = QString::fromUtf8(tarvintel_core::agent::kNoImageReason);
    bar.enable_loading = deploying;
    bar.disable_disabled = !state_.agent_session.has_value();
    bar.refresh_loading = loading_;
    bar.install_disabled = !has_device || status_.busy;
    bar.install_loading = status_.busy;
    top_bar_->show_state(bar);

    status_bar_->show_status(status_);
    error_bar_->set_message(error_.value_or(QString()));
    // The box around the error bar is hidden when there is no error, so it takes no space.
    error_bar_->parentWidget()->setVisible(error_.has_value());

    // The checks follow ContentView's order and the first match wins. Example: while reloading
    // with old rows of the same device, rows_ is not empty, so the table keeps showing them
    // instead of Loading.
    ContentView view = ContentView::Table;
    if (!has_device) {
        view = ContentView::NoDevice;
    } else if (loading_ && rows_.empty()) {
        view = ContentView::Loading;
    } else if (failed) {
        view = ContentView::Failed;
    } else if (!rows_.empty() && shown_count_ == 0) {
        view = ContentView::NoMatch;
    } else if (rows_.empty()) {
        view = ContentView::Empty;
    }
    content_->show_view(view, filter_);
}

void AppsPage::refresh_rows() {
    std::vector<const AppRow*> shown = filter_by_query(rows_, query_);
    // shown_count_ is updated even before the build, so the row handlers can bound their indexes.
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
        // Losing the device clears things once; later notifications while still without a device
        // return here.
        if (!serial_) return;
        serial_.reset();
        drop_rows();
        loading_ = false;
        error_.reset();
        refresh_rows();
        refresh();
        return;
    }
    // The same device again, for example after an unrelated AppState change, starts no new load.
    if (selected == serial_) return;
    serial_ = selected;
    reload();
}

void AppsPage::reload() {
    const std::optional<std::string> serial = state_.active_serial;
    if (!serial) {
        drop_rows();
        loading_ = false;
        error_.reset();
        refresh_rows();
        refresh();
        return;
    }
    loading_ = true;
    // list_failed_ is reset so the Failed view gives way while the new load runs.
    list_failed_ = false;
    error_.reset();
    agent_rows_.clear();
    // Rows of the same device are kept, so a refresh leaves the table in place until the new list
    // replaces it.
    if (rows_serial_ != serial) {
        // Another device's rows would offer its apps under this device's
        // name: the loading state stands in their place until this list arrives.
        drop_rows();
        refresh_rows();
    }
    // With a session, the agent lists every app at once and the tabs then filter locally without
    // further loads.
    if (state_.agent_session) {
        from_agent_ = true;
        refresh();
        run_job(
            this, [session = *state_.agent_session] { return tarvintel_core::agent::list_apps(session); },
            [this, serial = *serial](Result<AgentList> result) {
                // nullopt marks this as an agent load for is_stale_load.
                if (is_stale_load(serial, std::nullopt)) return;
                apply_agent_list(serial, std::move(result));
            });
        return;
    }
    from_agent_ = false;
    refresh();
    run_job(
        this,
        [adb = state_.adb_path.string(), serial = *serial, filter = filter_] {
            return load_packages_job(adb, serial, filter);
        },
        [this, serial = *serial, filter = filter_](Result<PackageList> result) {
            if (is_stale_load(serial, filter)) return;
            apply_package_list(serial, std::move(result));
        });
}

// A list started for another device, another tab or the other source would
// show the wrong apps; the load started since then brings the right ones.
bool AppsPage::is_stale_load(const std::string& serial, std::optional<AppFilter> adb_filter) const {
    // Example: an adb load that finishes after the agent came up has from_agent_ true, equal to
    // has_value() true, so it is stale. An agent load that finishes after the agent stopped has
    // false equal to false, so it is stale too.
    if (state_.active_serial != serial || from_agent_ == adb_filter.has_value()) return true;
    // Example: an adb load for User that ends after switching to System is stale; the reload
    // set_filter started brings the System list.
    return adb_filter && *adb_filter != filter_;
}

void AppsPage::drop_rows() {
    rows_.clear();
    agent_rows_.clear();
    rows_serial_.reset();
    selected_.reset();
}

void AppsPage::apply_package_list(const std::string& serial, Result<PackageList> result) {
    loading_ = false;
    list_failed_ = !result;
    // The device is recorded even on failure, marking that the load for this device has finished.
    rows_serial_ = serial;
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
        // A failed load leaves no rows, which is what makes refresh choose the Failed view.
        rows_.clear();
        tarvintel_core::app_log(LogLevel::Warn, "加载应用列表失败：" + text);
    }
    refresh_rows();
    refresh();
}

void AppsPage::apply_agent_list(const std::string& serial, Result<AgentList> result) {
    loading_ = false;
    list_failed_ = !result;
    rows_serial_ = serial;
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
    // rows_ is a filtered copy of agent_rows_; a tab switch rebuilds it from agent_rows_ without
    // asking the device again.
    rows_ = rows_of_filter(agent_rows_, filter_);
}

void AppsPage::set_filter(AppFilter filter) {
    // Picking the tab already shown does nothing, so it causes no reload.
    if (filter == filter_) return;
    filter_ = filter;
    // An adb list holds only one tab's apps, so a new tab needs a new load; the agent's full list
    // is filtered locally instead.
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
    // The same mapping as a row click: the index is into the query-filtered list, bounded by
    // shown_count_.
    if (index < 0 || index >= shown_count_) return;
    const AppRow& row = *filter_by_query(rows_, query_)[static_cast<size_t>(index)];
    // row points into rows_, so the package and the name are copied out for the calls below.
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
    // Callers just return on nullopt: the "connect a device" error has already been set and drawn
    // here.
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        refresh();
    }
    return state_.active_serial;
}

// A row of the device left names an app the selected one may not have, or
// has as another app.
bool AppsPage::rows_are_of_or_say(const std::string& serial) {
    // Example: after switching from device A to device B, rows_serial_ is empty or still names A
    // until B's list arrives, so the action is refused with a status message.
    if (rows_serial_ == serial) return true;
    status_.set(QStringLiteral("设备已切换，请等待应用列表读取完成"), true);
    refresh();
    return false;
}

void AppsPage::open_detail(const std::string& package) {
    const std::optional<std::string> serial = require_device();
    if (!serial || !rows_are_of_or_say(*serial)) return;
    AppDetail::open(this, state_, *serial, package);
}

void AppsPage::pick_apk() {
    // status_.busy is set by the operations helper while an operation runs.
    if (status_.busy) return;
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    operations_->pick_and_install(*serial);
}

void AppsPage::confirm_uninstall(const std::string& package, const QString& display_name) {
    const std::optional<std::string> serial = require_device();
    if (!serial || !rows_are_of_or_say(*serial)) return;
    operations_->confirm_uninstall(*serial, package, display_name);
}

void AppsPage::confirm_clear_data(const std::string& package, const QString& display_name) {
    const std::optional<std::string> serial = require_device();
    if (!serial || !rows_are_of_or_say(*serial)) return;
    operations_->confirm_clear_data(*serial, package, display_name);
}

// ---- the device agent ----

void AppsPage::enable_agent() {
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    state_.agent_status = AgentStatus::Deploying;
    state_.notify();
    error_.reset();
    status_.set(QStringLiteral("正在部署助手…"));
    // loading_ is set because the deployment also brings the app list, so the refresh button spins
    // until it arrives.
    loading_ = true;
    refresh();
    run_job(
        this, [adb = state_.adb_path.string(), serial = *serial] { return deploy_agent_job(adb, serial); },
        [this, serial = *serial](Result<AgentDeployment> result) {
            // An agent of the device selected before belongs to no page now.
            if (state_.active_serial != serial) return;
            if (result) {
                // The serial is passed on so rows_serial_ records which device the agent's list
                // belongs to.
                apply_agent_ready(serial, std::move(*result));
            } else {
                apply_agent_failed(result.error());
            }
        });
}

void AppsPage::apply_agent_ready(const std::string& serial, AgentDeployment deployment) {
    state_.agent_session = std::move(deployment.session);
    state_.agent_status = AgentStatus::Ready;
    state_.notify();
    from_agent_ = true;
    loading_ = false;
    // An earlier failed load no longer applies once the agent's rows are in place.
    list_failed_ = false;
    rows_serial_ = serial;
    set_rows_from_agent(deployment.apps);
    error_.reset();
    status_.set(QStringLiteral("助手已就绪，当前分段 %1 个应用").arg(rows_.size()));
    refresh_rows();
    refresh();
}

void AppsPage::apply_agent_failed(const tarvintel_core::CoreError& error) {
    // A failed deploy leaves the source and the rows as they were; clearing loading_ lets the view
    // leave Loading.
    state_.agent_status = AgentStatus::Failed;
    state_.notify();
    loading_ = false;
    const std::string text = error.fmt();
    error_ = QString::fromStdString(text);
    // Without the image nothing ran on the device, so it has no log to read.
    if (tarvintel_core::agent::embedded_image())
        error_ = *error_ + QStringLiteral("（可查看设备日志 /data/local/tmp/agent.log）");
    status_.set(QStringLiteral("助手部署失败"), true);
    tarvintel_core::app_log(LogLevel::Error, "助手部署失败：" + text);
    refresh();
}

void AppsPage::disable_agent() {
    const std::optional<std::string> serial = state_.active_serial;
    if (!serial) return;
    status_.set(QStringLiteral("正在停用助手…"));
    refresh();
    // The stop job returns nothing, so the session is dropped on the page whatever happened on the
    // device.
    run_job(
        this, [adb = state_.adb_path.string(), serial = *serial] { tarvintel_core::agent::stop(adb, serial); },
        [this] { apply_agent_stopped(); });
}

void AppsPage::apply_agent_stopped() {
    state_.agent_session.reset();
    state_.agent_status = AgentStatus::NotDeployed;
    state_.notify();
    from_agent_ = false;
    status_.set(QStringLiteral("已停用助手"));
    // from_agent_ is now false, so reload() reads the list through adb for the current tab.
    reload();
}

}  // namespace tarvintel_ui::pages::apps
