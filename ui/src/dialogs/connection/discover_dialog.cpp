/*
 * Builds the three-tab discovery dialog and drives its work: a subnet scan, a fetch from a LAN
 * device-list endpoint, and mDNS browsing. Each is started by a button and finished by a run_job
 * callback or, for mDNS, by the callback given to start_discovery. Every handler changes plain
 * member state and then calls refresh, the only place that writes state into widgets. refresh
 * shows the current page and rebuilds each tab's result area only when the tuple it last drew
 * differs. It resizes the window when anything visible changed. Rows and the connect-all button
 * lead to connect_addresses, whose report finish_connect records into AppState.
 */
#include "dialogs/connection/discover_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "store/app_log.h"
#include "state/app_state.h"
#include "components/empty_state.h"
#include "components/error_bar.h"
#include "dialogs/connection/discover_rows.h"
#include "dialogs/connection/discover_scan.h"
#include "dialogs/common/form_field.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/view_dialog.h"
#include "theme/icons.h"
#include "theme/palette_style.h"
#include "state/run_job.h"
#include "state/store_writers.h"
#include "store/settings.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {

using tarvintel_core::LanApiDevice;
using tarvintel_core::LogLevel;
using tarvintel_core::app_log;
using tarvintel_core::lan_scan::Ipv4Address;
using discover::ConnectTarget;

namespace {

// The timeout labels and values share this order. connect_signals indexes it by tab, and
// timeout_index maps a value back.
constexpr int kGap = 12;
constexpr int kScanTimeouts[] = {100, 200, 500};
// How often, in milliseconds, the running scan's progress line is redrawn.
constexpr int kScanProgressMs = 200;

QString text_of(const std::string& text) { return QString::fromStdString(text); }
QString count_of(size_t n) { return QString::number(static_cast<qulonglong>(n)); }

// Set to plain text, so a label built from a device name or an error string is never read as rich
// text.
QLabel* muted_line(const QString& text, int px) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme::set_text_size(label, px);
    theme::set_text_role(label, theme::TextRole::Muted);
    return label;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QTabBar* segmented(const char* id, const QStringList& labels) {
    auto* bar = new QTabBar;
    bar->setObjectName(QString::fromLatin1(id));
    bar->setDrawBase(false);
    bar->setExpanding(true);
    bar->setUsesScrollButtons(false);
    // Tabs side by side on one muted track, the chosen one filled with the
    // accent (on the dark base the page colour would read as a gap).
    theme::set_palette_style_sheet(bar, QStringLiteral("QTabBar::tab { padding: 4px 6px; min-width: 0px; border: none;"
                                                       " background: {muted}; color: {foreground}; }"
                                                       "QTabBar::tab:selected { background: {accent};"
                                                       " color: {accent_foreground}; font-weight: 600; }"));
    for (const QString& label : labels) bar->addTab(label);
    return bar;
}

// An empty icon name leaves the button without an icon, as for connect-all.
QPushButton* small_button(const char* id, const QString& icon, const QString& label) {
    auto* button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(id));
    if (!icon.isEmpty()) button->setIcon(theme::icons::icon(icon));
    return button;
}

// Busy: disabled and marked loading, so no click reaches the handler.
void set_busy(QPushButton* button, bool busy) {
    button->setEnabled(!busy);
    button->setProperty("loading", busy);
}

// A scrolling column of rows, at most `max_height` high.
QWidget* result_list(const char* id, const std::vector<QWidget*>& rows, int max_height) {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 4);
    for (QWidget* row : rows) layout->addWidget(row);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(id));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // As high as the rows up to the limit; scrolling only beyond it.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), max_height));
    scroll->setMaximumHeight(max_height);
    return scroll;
}

// The descriptions here fit one line of the dialog; unwrapped, the dialog's
// fixed-width sizing cannot cut their second line off.
QWidget* empty_state(const QString& title, const QString& description) {
    auto* state = new components::EmptyState(QStringLiteral("search"), title, description);
    if (auto* text = state->findChild<QLabel*>(QStringLiteral("empty-state-description"))) text->setWordWrap(false);
    return state;
}

// Every widget in the area is removed, so the area holds only the latest content. A null content
// leaves it empty.
void replace_content(QVBoxLayout* area, QWidget* content) {
    while (QLayoutItem* item = area->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once; deleted later, as its button may be
            // the one whose click is being handled.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (content) area->addWidget(content);
}

QWidget* pushed_to_end(QWidget* child) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(child);
    return row;
}

// Index 0 is the scan page and 2 the mDNS page. Index 1 and any other value fall to the API page.
DiscoverTab tab_of(int index) {
    if (index == 0) return DiscoverTab::Scan;
    if (index == 2) return DiscoverTab::Mdns;
    return DiscoverTab::Api;
}

// Values other than 100 and 500, including the 200 default, select the middle tab.
int timeout_index(uint64_t timeout_ms) {
    if (timeout_ms == 100) return 0;
    if (timeout_ms == 500) return 2;
    return 1;
}

}  // namespace

// Interfaces are read once, so the scan summary reflects the network at opening. The counters are
// shared pointers because the background scan writes them through its own copies. The closing
// refresh writes the initial state into the new widgets.
DiscoverDialog::DiscoverDialog(AppState& state)
    : state_(state),
      interfaces_(discover::scan_seam().interfaces()),
      candidate_count_(tarvintel_core::lan_scan::candidate_hosts(interfaces_).size()),
      scan_done_(std::make_shared<std::atomic<size_t>>(0)),
      scan_total_(std::make_shared<std::atomic<size_t>>(candidate_count_)) {
    build_ui();
    connect_signals();
    refresh();
}

void DiscoverDialog::open(QWidget* window, AppState& state) {
    open_view_dialog(window, QStringLiteral("发现设备"), 560, new DiscoverDialog(state));
}

// ---- layout ----

void DiscoverDialog::build_ui() {
    setObjectName(QStringLiteral("discover-dialog"));
    QVBoxLayout* layout = column(this, kGap);
    tabs_ = segmented("discover-tabs", {QStringLiteral("局域网扫描"), QStringLiteral("接口发现"), QStringLiteral("mDNS 发现")});
    layout->addWidget(tabs_);
    // The page order must match tab_of and the tab labels, as refresh shows pages_[int(tab_)].
    pages_[0] = build_scan_page();
    pages_[1] = build_api_page();
    pages_[2] = build_mdns_page();
    const char* const page_ids[] = {"discover-page-scan", "discover-page-api", "discover-page-mdns"};
    for (int i = 0; i < 3; ++i) {
        pages_[i]->setObjectName(QString::fromLatin1(page_ids[i]));
        layout->addWidget(pages_[i]);
    }
    // Shared by all tabs. It shows connect results and an mDNS start failure, and is hidden while
    // status_ is empty.
    status_line_ = muted_line(QString(), 12);
    status_line_->setObjectName(QStringLiteral("discover-status"));
    layout->addWidget(status_line_);
}

QWidget* DiscoverDialog::build_scan_page() {
    auto* page = new QWidget;
    QVBoxLayout* layout = column(page, kGap);
    QLabel* summary = muted_line(QStringLiteral("扫描本机所有网卡的 /24 网段（共 %1 个网段、%2 个地址）中开放 5555 端口的设备")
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
        for (const auto& interface : interfaces_) lines_layout->addWidget(discover::interface_line(interface));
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
    scan_start_ = small_button("discover-scan-start", QStringLiteral("search"), QStringLiteral("开始扫描"));
    row->addWidget(scan_start_);
    layout->addWidget(controls);

    scan_progress_ = muted_line(QString(), 12);
    scan_progress_->setObjectName(QStringLiteral("discover-scan-progress"));
    layout->addWidget(scan_progress_);
    auto* results = new QWidget;
    scan_area_ = column(results, kGap);
    // Results go into their own widget, whose layout replace_content rebuilds while the fields
    // above stay put.
    layout->addWidget(results);
    return page;
}

QWidget* DiscoverDialog::build_api_page() {
    auto* page = new QWidget;
    QVBoxLayout* layout = column(page, kGap);
    // Prefilled with the saved or default address. The placeholder shows the default once the
    // field is cleared.
    api_url_input_ = new QLineEdit(text_of(state_.settings.api_url_or_default()));
    api_url_input_->setObjectName(QStringLiteral("discover-api-url"));
    api_url_input_->setPlaceholderText(QString::fromLatin1(tarvintel_core::kDefaultApiUrl));
    layout->addWidget(form_field(QStringLiteral("接口地址"), api_url_input_));
    api_fetch_ = small_button("discover-api-fetch", QStringLiteral("refresh-cw"), QStringLiteral("获取设备"));
    set_enter_button(api_url_input_, api_fetch_);
    layout->addWidget(pushed_to_end(api_fetch_));
    auto* results = new QWidget;
    api_area_ = column(results, kGap);
    layout->addWidget(results);
    return page;
}

QWidget* DiscoverDialog::build_mdns_page() {
    auto* page = new QWidget;
    QVBoxLayout* layout = column(page, kGap);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(muted_line(QStringLiteral("通过 mDNS 发现无线调试设备（Android 11+）"), 12), 1);
    mdns_start_ = small_button("discover-mdns-start", QStringLiteral("search"), QStringLiteral("开始发现"));
    row->addWidget(mdns_start_);
    layout->addWidget(header);
    auto* results = new QWidget;
    mdns_area_ = column(results, 0);
    layout->addWidget(results);
    return page;
}

void DiscoverDialog::connect_signals() {
    // Tab switches go through refresh, so page visibility and window size follow tab_.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        tab_ = tab_of(index);
        refresh();
    });
    // The guard skips any index outside the three timeouts. A running scan keeps the timeout it
    // started with.
    connect(scan_timeout_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < 3) scan_timeout_ms_ = static_cast<uint64_t>(kScanTimeouts[index]);
        refresh();
    });
    connect(scan_start_, &QPushButton::clicked, this, [this] { start_lan_scan(); });
    connect(api_fetch_, &QPushButton::clicked, this, [this] { fetch_api_devices(); });
    connect(mdns_start_, &QPushButton::clicked, this, [this] { start_mdns(); });
}

// ---- state into widgets ----

void DiscoverDialog::refresh() {
    const int tab = static_cast<int>(tab_);
    {
        // Blocked so that the programmatic index write does not re-enter through currentChanged.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(tab);
    }
    for (int i = 0; i < 3; ++i) pages_[i]->setVisible(i == tab);
    // A page switch, a result rebuild, or a change in progress or status visibility marks the
    // dialog for resizing. Text-only changes such as progress counts do not.
    bool resized = tab != tab_shown_;
    tab_shown_ = tab;
    resized |= refresh_scan();
    resized |= refresh_api();
    resized |= refresh_mdns();
    // Hidden while a status is set means the line is about to appear, and the reverse; either way
    // the height changes.
    resized |= status_line_->isHidden() == status_.has_value();
    status_line_->setVisible(status_.has_value());
    status_line_->setText(text_of(status_.value_or("")));
    // The window is resized only when this dialog sits inside another window and something visible
    // changed, so progress ticks alone never resize it.
    if (QWidget* dialog = window(); resized && dialog != this) dialog->adjustSize();
}

bool DiscoverDialog::refresh_scan() {
    {
        const QSignalBlocker block(scan_timeout_);
        scan_timeout_->setCurrentIndex(timeout_index(scan_timeout_ms_));
    }
    scan_start_->setText(scanning_ ? QStringLiteral("扫描中") : QStringLiteral("开始扫描"));
    set_busy(scan_start_, scanning_);
    scan_progress_->setText(
        QStringLiteral("扫描进度：已完成 %1 / %2").arg(count_of(scan_done_->load()), count_of(scan_total_->load())));
    // True when the progress line's visibility is about to flip: hidden at scan start, or shown at
    // scan end.
    const bool progress_changed = scan_progress_->isHidden() == scanning_;
    scan_progress_->setVisible(scanning_);
    // The area is rebuilt only when the results or the connecting flag differ from the last
    // drawing, because a rebuild replaces row buttons that may be mid-click.
    ScanShown shown{scan_results_, connecting_};
    if (scan_shown_ == shown) return progress_changed;
    scan_shown_ = std::move(shown);
    replace_content(scan_area_, scan_results_view());
    return true;
}

bool DiscoverDialog::refresh_api() {
    set_busy(api_fetch_, api_fetching_);
    // Error, fetching flag, device list and connecting flag together decide the API view, so a
    // change in any one rebuilds it.
    ApiShown shown{api_error_, api_fetching_, api_devices_, connecting_};
    if (api_shown_ == shown) return false;
    api_shown_ = std::move(shown);
    replace_content(api_area_, api_results_view());
    return true;
}

bool DiscoverDialog::refresh_mdns() {
    const bool running = mdns_.running();
    mdns_start_->setText(running ? QStringLiteral("发现中") : QStringLiteral("开始发现"));
    set_busy(mdns_start_, running);
    // The snapshot is taken once and stored, and the view is built from the stored copy, so what
    // is drawn is exactly what was compared.
    MdnsShown shown{running, mdns_.snapshot(), connecting_};
    if (mdns_shown_ == shown) return false;
    mdns_shown_ = std::move(shown);
    replace_content(mdns_area_, mdns_results_view(std::get<1>(*mdns_shown_)));
    return true;
}

QWidget* DiscoverDialog::scan_results_view() {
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
    auto on_connect = [this](const ConnectTarget& target) { connect_address(target); };
    for (const Ipv4Address& address : *scan_results_) {
        rows.push_back(discover::scan_hit_row(address, connecting_, this, on_connect));
    }
    layout->addWidget(result_list("discover-scan-list", rows, 280));
    return view;
}

QWidget* DiscoverDialog::api_results_view() {
    // An error comes first, then the fetching line, then the never-fetched and empty states, and
    // only then the list.
    if (api_error_) return new components::ErrorBar(text_of(*api_error_));
    if (api_fetching_) {
        QLabel* fetching = muted_line(QStringLiteral("正在获取设备…"), 12);
        fetching->setObjectName(QStringLiteral("discover-api-fetching"));
        return fetching;
    }
    if (!api_devices_) {
        return empty_state(QStringLiteral("尚未获取设备"),
                                          QStringLiteral("填写接口地址后点击「获取设备」"));
    }
    if (api_devices_->empty()) {
        return empty_state(QStringLiteral("未获取到可用设备"),
                                          QStringLiteral("接口未返回可用设备（可能均已过滤）"));
    }
    auto* view = new QWidget;
    QVBoxLayout* layout = column(view, kGap);
    QLabel* count = muted_line(
        QStringLiteral("共 %1 台（已过滤 %2 台不可用）").arg(count_of(api_devices_->size()), count_of(api_filtered_count_)), 12);
    count->setObjectName(QStringLiteral("discover-api-count"));
    layout->addWidget(count);
    std::vector<QWidget*> rows;
    std::vector<ConnectTarget> targets;
    auto on_connect = [this](const ConnectTarget& target) { connect_address(target); };
    for (const LanApiDevice& device : *api_devices_) {
        rows.push_back(discover::api_device_row(device, connecting_, this, on_connect));
        // Targets are collected alongside the rows, so connect-all covers exactly the listed
        // devices in the same order.
        targets.push_back(discover::api_target(device));
    }
    layout->addWidget(result_list("discover-api-list", rows, 280));
    QPushButton* connect_all = small_button("discover-api-connect-all", QString(), QStringLiteral("全部连接"));
    // Disabled while a connect runs. Since connecting_ is part of ApiShown, the view is rebuilt
    // and re-enabled once the connect ends.
    set_busy(connect_all, connecting_);
    // The target list is moved into the handler when the view is built; a later fetch builds a new
    // view with its own handler.
    connect(connect_all, &QPushButton::clicked, this,
            [this, targets = std::move(targets)] { connect_addresses(targets, true); });
    layout->addWidget(pushed_to_end(connect_all));
    return view;
}

QWidget* DiscoverDialog::mdns_results_view(const std::vector<tarvintel_core::DiscoveredService>& services) {
    std::vector<QWidget*> rows;
    auto on_connect = [this](const ConnectTarget& target) { connect_address(target); };
    for (const auto& service : services) {
        // Services for which no row is built are skipped, and the empty state appears when none
        // remains.
        if (QWidget* row = discover::mdns_service_row(service, connecting_, this, on_connect)) rows.push_back(row);
    }
    if (rows.empty()) {
        // While discovery runs, the empty state says it is searching rather than that nothing was
        // found.
        const QString title = mdns_.running() ? QStringLiteral("正在发现设备…") : QStringLiteral("未发现设备");
        return empty_state(title,
                                          QStringLiteral("点击「开始发现」扫描局域网中的无线调试服务"));
    }
    return result_list("discover-mdns-list", rows, 320);
}

// ---- subnet scan ----

void DiscoverDialog::start_lan_scan() {
    // A second start while scanning does nothing; the button is also disabled then.
    if (scanning_) return;
    scanning_ = true;
    // Results are cleared and counters reset before the first redraw, so old hits vanish and
    // progress starts at zero of the candidate count.
    scan_results_.reset();
    scan_done_->store(0);
    scan_total_->store(candidate_count_);
    refresh();

    // Every 200 ms the timer redraws the progress line. On its first tick after the scan ends, the
    // timer deletes itself.
    auto* progress = new QTimer(this);
    progress->setInterval(kScanProgressMs);
    connect(progress, &QTimer::timeout, this, [this, progress] {
        if (!scan_progress_tick()) progress->deleteLater();
    });
    progress->start();

    // The timeout is fixed when the scan starts; a later change of choice applies to the next
    // scan.
    const std::chrono::milliseconds timeout(scan_timeout_ms_);
    run_job(
        this,
        [scan = discover::scan_seam().scan, timeout, done = scan_done_, total = scan_total_] {
            // The job holds copies of the scan function and the shared counters, not the dialog.
            return scan(timeout, *done, *total);
        },
        [this](std::vector<Ipv4Address> found) { finish_lan_scan(found); });
}

bool DiscoverDialog::scan_progress_tick() {
    if (scanning_) refresh();
    return scanning_;
}

void DiscoverDialog::finish_lan_scan(const std::vector<Ipv4Address>& found) {
    // Cleared before the redraw, so the button is enabled again and the progress line hidden. An
    // empty result shows the empty state, not a blank area.
    scanning_ = false;
    app_log(LogLevel::Info, "局域网扫描完成，发现 " + std::to_string(found.size()) + " 台设备");
    scan_results_ = found;
    refresh();
}

// ---- LAN device-list endpoint ----

void DiscoverDialog::fetch_api_devices() {
    // Surrounding spaces are trimmed. An empty address sets an error and neither saves nor
    // fetches.
    const std::string url = api_url_input_->text().trimmed().toStdString();
    if (url.empty()) {
        api_error_ = "请输入接口地址";
        refresh();
        return;
    }
    // Saved before the fetch, so the address is kept even when the fetch fails.
    save_api_url(url);
    api_fetching_ = true;
    // The earlier error, devices and filter count are cleared, so the view shows only the fetching
    // line.
    api_error_.reset();
    api_devices_.reset();
    api_filtered_count_ = 0;
    refresh();
    run_job(
        this, [url] { return tarvintel_core::fetch_lan_devices(url); },
        [this](LanFetch result) { finish_api_fetch(result); });
}

void DiscoverDialog::save_api_url(const std::string& url) {
    // Edits a copy and assigns it back only when the address differs, so an unchanged address
    // queues no write.
    tarvintel_core::Settings settings = state_.settings;
    if (settings.api_url == url) return;
    settings.api_url = url;
    state_.settings = settings;
    // Written off the UI thread; a failure is only logged, even once the dialog is gone.
    store_writer(StoreFile::Settings).submit([settings, dir = state_.data_dir] {
        if (auto saved = settings.save(dir); !saved) app_log(LogLevel::Warn, "保存接口地址失败：" + saved.error().fmt());
    });
}

void DiscoverDialog::finish_api_fetch(const LanFetch& result) {
    api_fetching_ = false;
    if (result) {
        std::vector<LanApiDevice> usable;
        for (const LanApiDevice& device : result.value()) {
            if (device.has_usable_address()) usable.push_back(device);
        }
        const size_t total = result.value().size();
        // Devices without a usable address are dropped and counted. For example, with 5 returned
        // and 2 unusable, 3 rows show and the count line reports 2 filtered.
        api_filtered_count_ = total - usable.size();
        app_log(LogLevel::Info, "接口发现：共 " + std::to_string(total) + " 台，过滤 " +
                                    std::to_string(api_filtered_count_) + " 台不可用，可用 " +
                                    std::to_string(usable.size()) + " 台");
        api_devices_ = std::move(usable);
    } else {
        app_log(LogLevel::Error, "接口发现失败：" + result.error().fmt());
        // The device list stays unset after a failure, and the error bar takes the whole view.
        api_error_ = result.error().fmt();
    }
    refresh();
}

// ---- mDNS ----

void DiscoverDialog::start_mdns() {
    // A start error lands on the shared status line. On success, an earlier status is left as it
    // is.
    if (auto error = mdns::start_discovery(mdns_, this, [this] { refresh(); })) {
        status_ = "启动 mDNS 发现失败：" + *error;
    }
    refresh();
}

// ---- connecting ----

void DiscoverDialog::connect_address(const ConnectTarget& target) { connect_addresses({target}, false); }

void DiscoverDialog::connect_addresses(std::vector<ConnectTarget> targets, bool all) {
    // Ignored while another connect runs or when there is nothing to connect. Otherwise the status
    // is cleared and the rows are disabled before the job starts.
    if (connecting_ || targets.empty()) return;
    connecting_ = true;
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
    // Cleared before recording, so the redraw below re-enables rows and buttons. The history is
    // stamped with the time the job's result arrives here.
    connecting_ = false;
    discover::record_connected_devices(state_, report.connected, report.listing, discover::unix_now());
    // connect_status may return nothing, which hides the status line.
    status_ = discover::connect_status(report, all);
    app_log(LogLevel::Info, "设备发现连接完成：成功 " + std::to_string(report.connected.size()) + " 台 / 失败 " +
                                std::to_string(report.failed.size()) + " 台");
    refresh();
}

}  // namespace tarvintel_ui::dialogs
