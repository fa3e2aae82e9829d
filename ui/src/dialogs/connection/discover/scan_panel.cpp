/*
 * Builds the subnet-scan tab and runs its scan. The constructor reads the interfaces once through
 * the scan seam and derives the candidate count from them. start_lan_scan resets the shared
 * counters, hands the seam's scan to run_job together with those counters, and polls with a timer.
 * finish_lan_scan stores the hits. Handlers only change member state and emit changed; widgets are
 * written in refresh, which also receives whether a connect is running.
 */
#include "dialogs/connection/discover/scan_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "components/controls.h"
#include "dialogs/connection/discover/rows.h"
#include "dialogs/connection/discover/scan.h"
#include "dialogs/connection/discover/widgets.h"
#include "state/run_job.h"
#include "store/app_log.h"

namespace tarvintel_ui::dialogs::discover {

using tarvintel_core::app_log;
using tarvintel_core::LogLevel;
using tarvintel_core::lan_scan::Ipv4Address;

namespace {

// The timeout choices in tab order. connect_signals reads this array by tab index and
// timeout_index maps a value back, so the order must match the three tabs.
constexpr int kScanTimeouts[] = {100, 200, 500};
constexpr int kScanProgressMs = 200;

// Any value other than 100 or 500, including the 200 default, selects the middle tab.
int timeout_index(uint64_t timeout_ms) {
    if (timeout_ms == 100) return 0;
    if (timeout_ms == 500) return 2;
    return 1;
}

}  // namespace

// Interfaces are read only here, so the summary and candidate count reflect the network at
// opening. The counters are shared pointers because the background scan writes them through its
// own copies.
ScanPanel::ScanPanel(ConnectRequest on_connect, QWidget* parent)
    : QWidget(parent),
      on_connect_(std::move(on_connect)),
      interfaces_(scan_seam().interfaces()),
      candidate_count_(tarvintel_core::lan_scan::candidate_hosts(interfaces_).size()),
      scan_done_(std::make_shared<std::atomic<size_t>>(0)),
      scan_total_(std::make_shared<std::atomic<size_t>>(candidate_count_)) {
    build_ui();
    connect_signals();
}

void ScanPanel::build_ui() {
    QVBoxLayout* layout = column(this, kGap);
    QLabel* summary =
        muted_line(QStringLiteral("扫描本机所有网卡的 /24 网段（共 %1 个网段、%2 个地址）中开放 5555 端口的设备")
                       .arg(count_of(interfaces_.size()), count_of(candidate_count_)),
                   12);
    summary->setObjectName(QStringLiteral("discover-scan-summary"));
    layout->addWidget(summary);
    if (interfaces_.empty()) {
        QLabel* none = muted_line(QStringLiteral("未检测到可用的 IPv4 网卡"), 11);
        none->setObjectName(QStringLiteral("discover-scan-no-interface"));
        layout->addWidget(none);
    } else {
        auto* lines = new QWidget;
        lines->setObjectName(QStringLiteral("discover-scan-interfaces"));
        QVBoxLayout* lines_layout = column(lines, 2);
        for (const auto& interface : interfaces_) lines_layout->addWidget(interface_line(interface));
        layout->addWidget(lines);
    }

    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(muted_line(QStringLiteral("扫描超时"), 11));
    QStringList choices;
    for (int ms : kScanTimeouts) choices << QStringLiteral("%1ms").arg(ms);
    scan_timeout_ = segmented("discover-scan-timeout", choices);
    scan_timeout_->setFixedWidth(180);
    row->addWidget(scan_timeout_);
    row->addStretch(1);
    scan_start_ = components::push_button(QStringLiteral("discover-scan-start"), QStringLiteral("search"),
                                          QStringLiteral("开始扫描"));
    row->addWidget(scan_start_);
    layout->addWidget(controls);

    scan_progress_ = muted_line(QString(), 12);
    scan_progress_->setObjectName(QStringLiteral("discover-scan-progress"));
    layout->addWidget(scan_progress_);
    auto* results = new QWidget;
    scan_area_ = column(results, kGap);
    layout->addWidget(results, 1);
}

void ScanPanel::connect_signals() {
    connect(scan_timeout_, &QTabBar::currentChanged, this, [this](int index) {
        // The range check skips an index outside the three choices. A scan already running keeps
        // the timeout it captured at start.
        if (index >= 0 && index < 3) scan_timeout_ms_ = static_cast<uint64_t>(kScanTimeouts[index]);
        emit changed();
    });
    connect(scan_start_, &QPushButton::clicked, this, [this] { start_lan_scan(); });
}

void ScanPanel::refresh(bool connecting) {
    {
        // Blocked so that writing the index back does not fire currentChanged and emit changed
        // from inside a redraw.
        const QSignalBlocker block(scan_timeout_);
        scan_timeout_->setCurrentIndex(timeout_index(scan_timeout_ms_));
    }
    scan_start_->setText(scanning_ ? QStringLiteral("扫描中") : QStringLiteral("开始扫描"));
    set_busy(scan_start_, scanning_);
    scan_progress_->setText(
        QStringLiteral("扫描进度：已完成 %1 / %2").arg(count_of(scan_done_->load()), count_of(scan_total_->load())));
    scan_progress_->setVisible(scanning_);
    // Progress and button are rewritten on every call, but the result area is rebuilt only when
    // the results or the connecting flag differ from what is shown.
    Shown shown{scan_results_, connecting};
    if (shown_ == shown) return;
    shown_ = std::move(shown);
    replace_content(scan_area_, results_view(connecting));
}

QWidget* ScanPanel::results_view(bool connecting) {
    // Before the first scan finishes there are no results, so replace_content puts no content in
    // the area.
    if (!scan_results_) return nullptr;
    if (scan_results_->empty()) {
        return empty_state(QStringLiteral("未发现开放 5555 端口的设备"),
                           QStringLiteral("可尝试增大扫描超时后重新扫描"));
    }
    auto* view = new QWidget;
    QVBoxLayout* layout = column(view, kGap);
    QLabel* count = muted_line(QStringLiteral("发现 %1 台设备").arg(count_of(scan_results_->size())), 12);
    count->setObjectName(QStringLiteral("discover-scan-count"));
    layout->addWidget(count);
    std::vector<QWidget*> rows;
    auto on_connect = [this](const ConnectTarget& target) { on_connect_({target}, false); };
    for (const Ipv4Address& address : *scan_results_)
        rows.push_back(scan_hit_row(address, connecting, this, on_connect));
    layout->addWidget(result_list("discover-scan-list", rows, 280));
    return view;
}

void ScanPanel::start_lan_scan() {
    if (scanning_) return;
    scanning_ = true;
    // Clearing the results empties the area while scanning. The total is reset to the candidate
    // count, since the scan receives it by reference and may write it.
    scan_results_.reset();
    scan_done_->store(0);
    scan_total_->store(candidate_count_);
    emit changed();

    auto* progress = new QTimer(this);
    progress->setInterval(kScanProgressMs);
    // Every 200 ms the timer asks for a redraw, so the progress text follows the counters. On its
    // first tick after the scan ends, the timer deletes itself.
    connect(progress, &QTimer::timeout, this, [this, progress] {
        if (!scan_progress_tick()) progress->deleteLater();
    });
    progress->start();

    const std::chrono::milliseconds timeout(scan_timeout_ms_);
    run_job(
        this,
        [scan = scan_seam().scan, timeout, done = scan_done_, total = scan_total_] {
            // The job holds a copy of the seam's scan function and the shared counters, not the
            // panel.
            return scan(timeout, *done, *total);
        },
        [this](std::vector<Ipv4Address> found) { finish_lan_scan(found); });
}

bool ScanPanel::scan_progress_tick() {
    if (scanning_) emit changed();
    return scanning_;
}

void ScanPanel::finish_lan_scan(const std::vector<Ipv4Address>& found) {
    // Cleared before emitting, so the redraw re-enables the button and hides the progress line.
    scanning_ = false;
    app_log(LogLevel::Info, "局域网扫描完成，发现 " + std::to_string(found.size()) + " 台设备");
    scan_results_ = found;
    emit changed();
}

}  // namespace tarvintel_ui::dialogs::discover
