/*
 * Hosts the three discovery panels under a segmented tab bar and owns the one connect run they
 * share. Each panel gets the same ConnectRequest, which leads to connect_addresses. That call runs
 * the blocking connect_job through run_job, and finish_connect records the result and sets the
 * status line. refresh is the single place that writes this state into the widgets: it shows the
 * current tab's panel and passes connecting_ to all three. It runs after a tab change, after a
 * panel's changed signal, and at both ends of a run.
 */
#include "dialogs/connection/discover/discover_dialog.h"

#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "dialogs/common/view_dialog.h"
#include "dialogs/connection/discover/api_panel.h"
#include "dialogs/connection/discover/mdns_panel.h"
#include "dialogs/connection/discover/scan_panel.h"
#include "dialogs/connection/discover/widgets.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "store/app_log.h"

namespace tarvintel_ui::dialogs {

using discover::ConnectTarget;
using tarvintel_core::app_log;
using tarvintel_core::LogLevel;

namespace {

// The body is this high wherever the screen allows, so that the results
// have room below the fields and nothing moves when they arrive.
constexpr int kBodyHeight = 520;
// The dialog frame's margins, above and below the body.
constexpr int kFrameMargins = 32;

// Example: an available height of 900 gives 900 * 2 / 3 - 32 = 568, and the result is min(520,
// 568) = 520. A height of 600 gives 368. Without a window or a screen the result is 520.
int body_height(const QWidget* window) {
    const QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr) return kBodyHeight;
    return std::min(kBodyHeight, screen->availableGeometry().height() * 2 / 3 - kFrameMargins);
}

// The indices follow the order of the tab labels in build_ui. Any index other than 0 or 2, -1
// included, maps to Api.
DiscoverTab tab_of(int index) {
    if (index == 0) return DiscoverTab::Scan;
    if (index == 2) return DiscoverTab::Mdns;
    return DiscoverTab::Api;
}

}  // namespace

DiscoverDialog::DiscoverDialog(AppState& state) : state_(state) {
    build_ui();
    connect_signals();
    refresh();
}

void DiscoverDialog::open(QWidget* window, AppState& state) {
    auto* body = new DiscoverDialog(state);
    // The height is fixed before the body is shown, so arriving results fill the space the body
    // already has instead of growing the dialog.
    body->setFixedHeight(body_height(window));
    open_view_dialog(window, QStringLiteral("发现设备"), 560, body);
}

void DiscoverDialog::build_ui() {
    setObjectName(QStringLiteral("discover-dialog"));
    QVBoxLayout* layout = discover::column(this, discover::kGap);
    tabs_ = discover::segmented(
        "discover-tabs", {QStringLiteral("局域网扫描"), QStringLiteral("接口发现"), QStringLiteral("mDNS 发现")});
    layout->addWidget(tabs_);
    // All three panels share this request, so every connect goes through connect_addresses and its
    // rule of one run at a time.
    const discover::ConnectRequest request = [this](std::vector<ConnectTarget> targets, bool all) {
        connect_addresses(std::move(targets), all);
    };
    scan_ = new discover::ScanPanel(request);
    api_ = new discover::ApiPanel(state_, request);
    mdns_ = new discover::MdnsPanel(request);
    scan_->setObjectName(QStringLiteral("discover-page-scan"));
    api_->setObjectName(QStringLiteral("discover-page-api"));
    mdns_->setObjectName(QStringLiteral("discover-page-mdns"));
    // Each page gets stretch 1, and refresh shows only one of them, so the shown page takes all
    // the free height.
    for (QWidget* page : {static_cast<QWidget*>(scan_), static_cast<QWidget*>(api_), static_cast<QWidget*>(mdns_)}) {
        layout->addWidget(page, 1);
    }
    status_line_ = discover::muted_line(QString(), 12);
    status_line_->setObjectName(QStringLiteral("discover-status"));
    layout->addWidget(status_line_);
}

void DiscoverDialog::connect_signals() {
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        tab_ = tab_of(index);
        refresh();
    });
    connect(scan_, &discover::ScanPanel::changed, this, [this] { refresh(); });
    connect(api_, &discover::ApiPanel::changed, this, [this] { refresh(); });
    connect(mdns_, &discover::MdnsPanel::changed, this, [this] { refresh(); });
    // This only stores the message. It appears at the next refresh, which the changed signal that
    // start_mdns emits right after start_failed triggers.
    connect(mdns_, &discover::MdnsPanel::start_failed, this,
            [this](const QString& message) { status_ = message.toStdString(); });
}

void DiscoverDialog::refresh() {
    const int tab = static_cast<int>(tab_);
    {
        // Blocks the tab bar's signals so that setCurrentIndex does not emit currentChanged and
        // call refresh again from inside refresh.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(tab);
    }
    scan_->setVisible(tab_ == DiscoverTab::Scan);
    api_->setVisible(tab_ == DiscoverTab::Api);
    mdns_->setVisible(tab_ == DiscoverTab::Mdns);
    // Hidden panels are refreshed too, so their buttons are already disabled during a run when the
    // user switches tabs.
    scan_->refresh(connecting_);
    api_->refresh(connecting_);
    mdns_->refresh(connecting_);
    status_line_->setVisible(status_.has_value());
    status_line_->setText(QString::fromStdString(status_.value_or("")));
}

void DiscoverDialog::connect_addresses(std::vector<ConnectTarget> targets, bool all) {
    // A request made while a run is going on, or one with no targets, is dropped.
    if (connecting_ || targets.empty()) return;
    connecting_ = true;
    // Clears the previous status and redraws before the job starts, so the buttons are disabled at
    // once.
    status_.reset();
    refresh();
    run_job(
        this,
        [adb_path = state_.adb_path.string(), targets = std::move(targets)] {
            return discover::connect_job(adb_path, targets);
        },
        [this, all](discover::ConnectReport report) { finish_connect(report, all); });
}

void DiscoverDialog::finish_connect(const discover::ConnectReport& report, bool all) {
    // connecting_ is cleared first, so the refresh at the end enables the buttons again.
    connecting_ = false;
    // Called even when nothing connected; record_connected_devices then passes an empty list to
    // remember_discovered.
    discover::record_connected_devices(state_, report.connected, report.listing, discover::unix_now());
    status_ = discover::connect_status(report, all);
    app_log(LogLevel::Info, "设备发现连接完成：成功 " + std::to_string(report.connected.size()) + " 台 / 失败 " +
                                std::to_string(report.failed.size()) + " 台");
    refresh();
}

}  // namespace tarvintel_ui::dialogs
