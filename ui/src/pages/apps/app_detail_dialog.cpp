/*
 * The "应用详情" dialog body for one package on one device. build_ui creates every widget once. The
 * view state lives in members (loading_, busy_, error_, status_, last_output_, permissions_), and
 * refresh() pushes all of it to the widgets after each change. Loads and permission changes run on
 * the job pool through run_job, using load_app_details and change_permission, with the values they
 * need copied in. Results come back to apply_details or apply_permission_result. Every successful
 * change, including one the device refused, is followed by a full reload, so the switches end up
 * showing the device's real state.
 */
#include "pages/apps/app_detail_dialog.h"

#include <QCheckBox>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "components/loading.h"
#include "components/text_label.h"
#include "dialogs/common/output_button.h"
#include "dialogs/common/screen_fit.h"
#include "dialogs/common/view_dialog.h"
#include "pages/apps/app_row.h"
#include "pages/apps/separator.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::apps {
namespace {

using tarvintel_core::Result;
using tarvintel_core::apps::PermissionState;

// The list's height cap in pixels. rebuild_permission_rows also limits it to half of the screen
// room.
constexpr int kListMaxHeight = 360;

using components::text_label;

// One label/value line; returns the value label.
QLabel* info_row(QVBoxLayout* column, const QString& label, const QString& id, QWidget* parent) {
    auto* row = new QHBoxLayout;
    QLabel* name = text_label(label, 12, theme::TextRole::Muted, parent);
    // A fixed label width keeps all values starting in the same column.
    name->setFixedWidth(72);
    row->addWidget(name);
    QLabel* value = text_label(QString(), 12, theme::TextRole::Normal, parent, {.id = id});
    // Selectable, so the package name, version and uid can be copied.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    column->addLayout(row);
    return value;
}

}  // namespace

// The load starts before the dialog opens. The view is still built with loading_ true, so the
// spinner row shows from the first paint.
AppDetail* AppDetail::open(QWidget* from, AppState& state, std::string serial, std::string package) {
    auto* detail = new AppDetail(state, std::move(serial), std::move(package));
    detail->initial_load();
    dialogs::open_view_dialog(from, QStringLiteral("应用详情"), kDialogWidth, detail);
    return detail;
}

AppDetail::AppDetail(AppState& state, std::string serial, std::string package, QWidget* parent)
    : QWidget(parent), state_(state), serial_(std::move(serial)), package_(std::move(package)) {
    setObjectName(QStringLiteral("app-detail"));
    // This order is required: refresh() dereferences every widget pointer that build_ui sets.
    build_ui();
    refresh();
}

void AppDetail::build_ui() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The package never changes, so its value is set once here and refresh() leaves it alone.
    info_row(column, QStringLiteral("包名"), QStringLiteral("detail-package"), this)
        ->setText(QString::fromStdString(package_));
    version_ = info_row(column, QStringLiteral("版本"), QStringLiteral("detail-version"), this);
    uid_label_ = info_row(column, QStringLiteral("uid"), QStringLiteral("detail-uid"), this);

    column->addWidget(pages::apps::separator(this));
    auto* heading_row = new QHBoxLayout;
    heading_row->addWidget(text_label(QStringLiteral("运行时权限"), 13, theme::TextRole::Normal, this));
    count_ = text_label(QString(), 11, theme::TextRole::Muted, this, {.id = QStringLiteral("detail-perm-count")});
    heading_row->addWidget(count_);
    heading_row->addStretch(1);
    column->addLayout(heading_row);

    loading_row_ = new QWidget(this);
    loading_row_->setObjectName(QStringLiteral("detail-loading"));
    auto* loading_layout = new QHBoxLayout(loading_row_);
    loading_layout->setContentsMargins(0, 0, 0, 0);
    loading_layout->addWidget(new components::Spinner(loading_row_));
    loading_layout->addWidget(text_label(QStringLiteral("正在读取权限…"), 12, theme::TextRole::Muted, loading_row_), 1);
    column->addWidget(loading_row_);
    empty_ = text_label(QStringLiteral("该应用没有运行时权限"), 12, theme::TextRole::Muted, this,
                        {.id = QStringLiteral("detail-empty")});
    column->addWidget(empty_);

    list_area_ = new QScrollArea(this);
    list_area_->setObjectName(QStringLiteral("detail-perms"));
    list_area_->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    list_area_->setWidgetResizable(true);
    list_area_->setFrameShape(QFrame::NoFrame);
    list_area_->setMaximumHeight(kListMaxHeight);
    // Created without a parent. setWidget below makes the scroll area its owner.
    auto* list_body = new QWidget;
    list_ = new QVBoxLayout(list_body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    list_area_->setWidget(list_body);
    column->addWidget(list_area_);

    error_label_ = text_label(QString(), 12, theme::TextRole::Danger, this, {.id = QStringLiteral("detail-error")});
    error_label_->setWordWrap(true);
    column->addWidget(error_label_);

    status_row_ = new QWidget(this);
    auto* status_layout = new QHBoxLayout(status_row_);
    status_layout->setContentsMargins(0, 0, 0, 0);
    status_label_ =
        text_label(QString(), 12, theme::TextRole::Muted, status_row_, {.id = QStringLiteral("detail-status")});
    status_label_->setWordWrap(true);
    status_layout->addWidget(status_label_, 1);
    output_button_ = new dialogs::OutputButton(QStringLiteral("detail-view-output"), status_row_);
    status_layout->addWidget(output_button_);
    column->addWidget(status_row_);
}

// The only place that maps state to widgets, and safe to call again at any time. For example, with
// loading_ false and no permissions, only the "没有运行时权限" text shows and the list is hidden. While
// loading, both are hidden.
void AppDetail::refresh() {
    version_->setText(pages::apps::version_text(version_name_, version_code_));
    // When the uid is unknown, a dash is shown instead of a number.
    uid_label_->setText(uid_ ? QString::number(*uid_) : QStringLiteral("—"));
    count_->setText(QStringLiteral("%1 项").arg(permissions_.size()));
    loading_row_->setVisible(loading_);
    empty_->setVisible(!loading_ && permissions_.empty());
    list_area_->setVisible(!loading_ && !permissions_.empty());
    // While a change is running, every switch is disabled, so only one change is in flight at a
    // time.
    for (QCheckBox* toggle : list_area_->widget()->findChildren<QCheckBox*>()) toggle->setEnabled(!busy_);
    error_label_->setVisible(error_.has_value());
    error_label_->setText(error_.value_or(QString()));
    status_row_->setVisible(status_.has_value());
    status_label_->setText(status_.value_or(QString()));
    output_button_->setVisible(last_output_.has_value());
    if (last_output_) output_button_->set_output(last_output_->first, last_output_->second);
}

void AppDetail::rebuild_permission_rows() {
    // Removes everything, including the stretch added by the last rebuild. widget() is null for
    // that stretch, and deleting null does nothing.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (size_t i = 0; i < permissions_.size(); ++i) {
        QWidget* row = permission_row(permissions_[i], i);
        list_->addWidget(row);
        row->show();  // counts in the list's size at once, not after the layout shows it
    }
    list_->addStretch(1);
    // A scroll area asks for little room of its own: as tall as its rows, up
    // to the cap, and to half the screen's room (the facts above and the
    // status below take the rest).
    const int cap = std::min(kListMaxHeight, dialogs::body_room(this) / 2);
    // Example: a screen room of 600 gives a cap of min(360, 300) = 300. Rows with a hint of 500
    // get a minimum of 300, and rows with a hint of 120 get 120.
    list_area_->setMinimumHeight(std::min(list_area_->widget()->sizeHint().height(), cap));
}

QWidget* AppDetail::permission_row(const PermissionState& permission, size_t index) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    const QString full_name = QString::fromStdString(permission.name);
    names->addWidget(text_label(QString::fromStdString(tarvintel_core::apps::permission_label(permission.name)), 12,
                                theme::TextRole::Normal, row));
    names->addWidget(text_label(full_name, 10, theme::TextRole::Muted, row));
    layout->addLayout(names, 1);
    auto* toggle = new QCheckBox(row);
    // The index in the object name is how on_permission_switch finds this checkbox again.
    toggle->setObjectName(QStringLiteral("detail-perm:%1").arg(index));
    toggle->setChecked(permission.granted);
    toggle->setEnabled(!busy_);
    // clicked fires only on user action, not on setChecked, so resetting the box in
    // on_permission_switch does not call back here.
    connect(toggle, &QCheckBox::clicked, this, [this, index] { on_permission_switch(index); });
    layout->addWidget(toggle);
    return row;
}

// Compares serials, so the agent is used only for the active device. Otherwise the result is
// nullopt, and the jobs take the adb path.
std::optional<AgentSession> AppDetail::agent_of_this_device() const {
    return state_.active_serial == serial_ ? state_.agent_session : std::nullopt;
}

void AppDetail::initial_load() { load_permissions(); }

// Clears any old error and shows the spinner. The old rows are kept until apply_details succeeds,
// and status_ is left as it is, so a change's outcome survives the reload.
void AppDetail::load_permissions() {
    loading_ = true;
    error_.reset();
    refresh();
    // Everything the job needs is copied into the worker lambda, so it reads nothing from AppState
    // or this while running.
    run_job(
        this,
        [adb = state_.adb_path.string(), agent = agent_of_this_device(), serial = serial_, package = package_] {
            return load_app_details(adb, agent, serial, package);
        },
        [this](Result<AppDetailData> result) { apply_details(std::move(result)); });
}

// On failure the previous version, uid and rows stay on screen, and the error is shown under them.
// On success every fact is replaced and the rows are rebuilt.
void AppDetail::apply_details(Result<AppDetailData> result) {
    loading_ = false;
    if (result) {
        version_name_ = std::move(result->version_name);
        version_code_ = result->version_code;
        uid_ = result->uid;
        permissions_ = std::move(result->permissions);
        error_.reset();
        rebuild_permission_rows();
    } else {
        error_ = QString::fromStdString(result.error().fmt());
    }
    refresh();
}

void AppDetail::on_permission_switch(size_t index) {
    // Guards against an index from rows that a rebuild has since replaced.
    if (index >= permissions_.size()) return;
    // A copy, because the reload started later replaces permissions_.
    const PermissionState permission = permissions_[index];
    // The switch shows the stored state until a reload says otherwise.
    if (auto* toggle = list_area_->widget()->findChild<QCheckBox*>(QStringLiteral("detail-perm:%1").arg(index))) {
        // The click has already flipped the box. It is reset to the stored state until the reload
        // shows the result.
        toggle->setChecked(permission.granted);
    }
    // Asks for the opposite of the stored state, not of the box's state.
    set_permission(permission.name, !permission.granted);
}

void AppDetail::set_permission(const std::string& name, bool grant) {
    // A second request while one is running is dropped, and nothing is shown for it.
    if (busy_) return;
    busy_ = true;
    // For example, granting gives "正在授予「label」…", where label is permission_label of the name.
    status_ = QStringLiteral("正在%1「%2」…")
                  .arg(grant ? QStringLiteral("授予") : QStringLiteral("撤销"),
                       QString::fromStdString(tarvintel_core::apps::permission_label(name)));
    refresh();
    // The name and grant are captured again for the result handler, which uses them to label the
    // output.
    run_job(
        this,
        [adb = state_.adb_path.string(), agent = agent_of_this_device(), serial = serial_, package = package_, name,
         grant] { return change_permission(adb, agent, serial, package, name, grant); },
        [this, name, grant](Result<PermissionChange> result) {
            apply_permission_result(std::move(result), name, grant);
        });
}

// A change the device refused still shows its output, and the reload shows
// the state the device really has.
void AppDetail::apply_permission_result(Result<PermissionChange> result, const std::string& name, bool grant) {
    // Cleared before either branch, so a failed job also re-enables the switches.
    busy_ = false;
    // When the job itself failed, there is no reload, and the output button keeps the previous
    // change's output.
    if (!result) {
        status_ = QStringLiteral("操作失败：") + QString::fromStdString(result.error().fmt());
        refresh();
        return;
    }
    // For example, "grant android.permission.CAMERA" as the output title, with the command output
    // as its text.
    last_output_ = std::pair(QStringLiteral("%1 %2").arg(grant ? QStringLiteral("grant") : QStringLiteral("revoke"),
                                                         QString::fromStdString(name)),
                             std::move(result->output));
    // A refused change still reloads on the next line, so the switches show the device's real
    // state either way.
    status_ = result->refusal ? QStringLiteral("操作失败：") + *result->refusal : QStringLiteral("权限已更新");
    load_permissions();
}

}  // namespace tarvintel_ui::pages::apps
