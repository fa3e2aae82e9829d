/*
 * Builds the devices page: a header with action buttons and a status notice, the device list
 * column, and a preview panel. Every AppState change runs on_app_state_changed, which resets
 * per-device data when the selection changes and starts collection when the selected device is
 * online. refresh then redraws all parts from the state and the page's own fields. Background work
 * goes through run_job or the sampler. Completions that depend on the selection drop results for a
 * device that is no longer selected. A single-shot timer drives tick, which samples and checks
 * quick mirroring, then re-arms itself.
 */
#include "pages/devices/devices_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "adb/apps.h"
#include "adb/overview.h"
#include "adb/screenshot.h"
#include "components/busy_button.h"
#include "components/elided_label.h"
#include "components/error_bar.h"
#include "components/qs.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/output_dialog.h"
#include "dialogs/connection/adb_service_dialog.h"
#include "dialogs/connection/connect_dialog.h"
#include "dialogs/connection/device_edit_dialog.h"
#include "dialogs/connection/discover/discover_dialog.h"
#include "dialogs/controls/power_dialog.h"
#include "dialogs/controls/screenshot_dialog.h"
#include "dialogs/controls/virtual_remote_dialog.h"
#include "pages/devices/apk_install.h"
#include "pages/devices/device_list_view.h"
#include "pages/devices/list_steps.h"
#include "pages/devices/page_widgets.h"
#include "pages/devices/preview_panel.h"
#include "pages/devices/quick_mirror.h"
#include "pages/devices/reconnect.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "state/device_refresh.h"
#include "state/device_sampler.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::devices {
namespace {

using tarvintel_core::LogLevel;

using components::qs;

}  // namespace

// The order matters: build_ui creates the widgets that connect_signals wires up, refresh draws the
// first state, and tick starts the timer loop with its first sample.
DevicesPage::DevicesPage(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), quick_mirror_(std::make_unique<QuickMirror>()) {
    build_ui();
    connect_signals();
    refresh();
    tick();
}

// The quick-mirroring child ends with the page.
DevicesPage::~DevicesPage() = default;

void DevicesPage::build_ui() {
    setObjectName(QStringLiteral("devices-page"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(build_header());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* list_column = new QFrame(this);
    list_column->setObjectName(QStringLiteral("devices-list-column"));
    list_column->setFixedWidth(264);
    theme::set_palette_style_sheet(list_column,
                                   QStringLiteral("QFrame#devices-list-column { border-right: 1px solid {border}; }"));
    auto* list_layout = new QVBoxLayout(list_column);
    // The 1 px right margin leaves room for the column's 1 px border, so the list does not paint
    // over it.
    list_layout->setContentsMargins(0, 0, 1, 0);
    list_ = new DeviceListView(list_column);
    list_layout->addWidget(list_);
    body->addWidget(list_column);
    auto* preview_column = new QVBoxLayout;
    preview_column->setContentsMargins(16, 16, 16, 16);
    preview_panel_ = new PreviewPanel(this);
    preview_column->addWidget(preview_panel_);
    body->addLayout(preview_column, 1);
    root->addLayout(body, 1);

    watch_timer_ = new QTimer(this);
    watch_timer_->setObjectName(QStringLiteral("devices-watch"));
    // As a single-shot timer it is restarted at the end of every tick. The next tick is always one
    // interval after the previous one finished.
    watch_timer_->setSingleShot(true);
    watch_timer_->setInterval(kWatchIntervalMs);
}

QWidget* DevicesPage::build_header() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("devices-header"));
    header->setFixedHeight(48);
    theme::set_palette_style_sheet(header,
                                   QStringLiteral("QFrame#devices-header { border-bottom: 1px solid {border}; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(components::text_label(QStringLiteral("设备"), 15, theme::TextRole::Normal, header));
    // Stretch 1 gives the notice all the free width between the title and the buttons.
    row->addWidget(build_notice(header), 1);
    refresh_button_ = make_button(QStringLiteral("devices-refresh"), QStringLiteral("refresh-cw"),
                                  QStringLiteral("刷新"), ButtonSize::Small, header);
    connect_button_ = make_button(QStringLiteral("devices-connect"), QStringLiteral("plus"), QStringLiteral("连接"),
                                  ButtonSize::Small, header);
    discover_button_ = make_button(QStringLiteral("devices-discover"), QStringLiteral("search"),
                                   QStringLiteral("发现设备"), ButtonSize::Small, header);
    adb_service_button_ = make_button(QStringLiteral("devices-adb-service"), QStringLiteral("settings"),
                                      QStringLiteral("ADB 服务"), ButtonSize::Small, header);
    for (QPushButton* button : {refresh_button_, connect_button_, discover_button_, adb_service_button_}) {
        row->addWidget(button);
    }
    return header;
}

// The page's one status notice, in the header's free width: it comes and
// goes without moving anything below the header. A text too long for the
// room is cut with "…", the whole text as tooltip.
QWidget* DevicesPage::build_notice(QWidget* header) {
    auto* room = new QWidget(header);
    // A zero minimum width lets the room shrink below the text's width, so the label elides
    // instead of pushing the buttons out.
    room->setMinimumWidth(0);
    auto* room_row = new QHBoxLayout(room);
    room_row->setContentsMargins(8, 0, 8, 0);
    notice_bar_ = new QFrame(room);
    notice_bar_->setObjectName(QStringLiteral("devices-status"));
    theme::set_palette_style_sheet(notice_bar_, QStringLiteral("QFrame#devices-status { background: {warning@0.12};"
                                                               " border-radius: 6px; }"
                                                               " QLabel { color: {warning}; }"));
    auto* notice_row = new QHBoxLayout(notice_bar_);
    notice_row->setContentsMargins(12, 6, 12, 6);
    notice_row->setSpacing(8);
    notice_row->addWidget(components::text_label(QStringLiteral("⚠"), 12, theme::TextRole::Normal, notice_bar_));
    notice_text_ = new components::ElidedLabel(QString(), notice_bar_);
    notice_text_->setObjectName(QStringLiteral("devices-status-text"));
    notice_text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    theme::set_text_size(notice_text_, 12);
    notice_row->addWidget(notice_text_, 1);
    // A fixed vertical policy keeps the bar from changing the header's 48 px height.
    notice_bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    room_row->addWidget(notice_bar_, 0, Qt::AlignVCenter);
    // The trailing stretch keeps the bar left-aligned at its own width instead of spanning the
    // room.
    room_row->addStretch(1);
    return room;
}

void DevicesPage::connect_signals() {
    // Routing every state change through on_app_state_changed lets it start collection before the
    // page redraws.
    connect(&state_, &AppState::changed, this, [this] { on_app_state_changed(); });
    // Refresh progress affects only the busy button and the error bar, so the list and preview are
    // not redrawn.
    connect(&state_, &AppState::refreshing_changed, this, [this] {
        refresh_header();
        refresh_bars();
    });
    connect(refresh_button_, &QPushButton::clicked, this, [this] { reload_devices(); });
    connect(connect_button_, &QPushButton::clicked, this,
            [this] { dialogs::ConnectDialog::open(window_for_dialogs(), state_, false); });
    connect(discover_button_, &QPushButton::clicked, this,
            [this] { dialogs::DiscoverDialog::open(window_for_dialogs(), state_); });
    connect(adb_service_button_, &QPushButton::clicked, this,
            [this] { dialogs::AdbServiceDialog::open(window_for_dialogs(), state_); });
    connect(list_, &DeviceListView::row_clicked, this, [this](const std::string& serial) { on_row_clicked(serial); });
    connect(list_, &DeviceListView::detail_clicked, this, [this](const std::string& serial) {
        dialogs::DeviceEditDialog::open(window_for_dialogs(), state_, serial);
    });
    connect(preview_panel_, &PreviewPanel::quick_mirror_clicked, this, [this] { toggle_quick_mirror(); });
    connect(preview_panel_, &PreviewPanel::install_clicked, this, [this] { pick_apk(); });
    connect(preview_panel_, &PreviewPanel::power_clicked, this,
            [this] { dialogs::PowerDialog::open(window_for_dialogs(), state_); });
    connect(preview_panel_, &PreviewPanel::remote_clicked, this,
            [this] { dialogs::VirtualRemoteDialog::open(window_for_dialogs(), state_); });
    connect(preview_panel_, &PreviewPanel::screenshot_clicked, this,
            [this] { dialogs::ScreenshotDialog::open(window_for_dialogs(), state_); });
    connect(preview_panel_, &PreviewPanel::refresh_clicked, this, [this] { capture_preview(); });
    // Clearing only drops the picture; the overview and figures stay on screen.
    connect(preview_panel_, &PreviewPanel::clear_clicked, this, [this] {
        preview_ = ScreenPicture();
        refresh_preview();
    });
    connect(watch_timer_, &QTimer::timeout, this, [this] { tick(); });
}

QWidget* DevicesPage::window_for_dialogs() { return window(); }

// ---- drawing -------------------------------------------------------------

void DevicesPage::refresh() {
    refresh_header();
    refresh_list();
    refresh_bars();
    refresh_preview();
}

void DevicesPage::refresh_header() { refresh_button_->set_busy(state_.refreshing); }

// Rebuilding the list is skipped when both the records and the online list equal what was last
// shown. The online list is compared as a vector, so a change in order counts as a change. In that
// case only a different selection is passed on, through show_selected.
void DevicesPage::refresh_list() {
    std::vector<std::string> online_list = state_.online_serials();
    if (shown_list_ && shown_list_->devices == state_.devices && shown_list_->online == online_list) {
        if (shown_list_->selected == state_.active_serial) return;
        list_->show_selected(state_.active_serial);
        shown_list_->selected = state_.active_serial;
        return;
    }
    const std::set<std::string> online(online_list.begin(), online_list.end());
    list_->show_devices(split_sections(state_.devices, online), online, state_.active_serial);
    // online_list is moved only after the set has been built from it.
    shown_list_ = ShownList{state_.devices, std::move(online_list), state_.active_serial};
}

void DevicesPage::refresh_bars() {
    // Index 1 of the root layout places the bar directly below the header at index 0. The cast
    // relies on layout() being the QVBoxLayout made in build_ui.
    if (state_.refresh_error && error_bar_ == nullptr) {
        // Below the header; built the first time a refresh fails.
        error_bar_ = new components::ErrorBar(QString(), nullptr, this);
        error_bar_->setObjectName(QStringLiteral("devices-refresh-error"));
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, error_bar_);
    }
    if (error_bar_ != nullptr) error_bar_->setVisible(state_.refresh_error.has_value());
    // The message is updated on every call while an error exists. The bar is hidden, not
    // destroyed, once the error clears.
    if (state_.refresh_error) error_bar_->set_message(qs(*state_.refresh_error));
    notice_bar_->setVisible(status_.has_value());
    notice_text_->set_full_text(status_ ? qs(*status_) : QString());
}

void DevicesPage::refresh_preview() {
    PreviewView view;
    // The panel counts the device as online only when a selection exists and its serial is online.
    view.device_online = state_.active_serial.has_value() && state_.is_online(*state_.active_serial);
    view.quick_mirror_running = quick_mirror_->running();
    view.installing = installing_;
    view.capturing = capturing_;
    // The view holds pointers to the page's own fields. They stay valid as long as the page does.
    view.preview = &preview_;
    view.overview = &overview_;
    view.overview_error = &overview_error_;
    view.figures = &figures_;
    preview_panel_->show_view(view);
}

void DevicesPage::set_status(std::optional<std::string> status) {
    status_ = std::move(status);
    refresh_bars();
}

// Each notice is logged first. Its status then replaces the header notice, and an empty status
// hides it.
void DevicesPage::report(const PageNotice& notice) {
    tarvintel_core::app_log(notice.level, notice.log_line);
    set_status(notice.status);
}

// ---- refresh and selection -----------------------------------------------

// The result's one notification reaches the observer, which collects the
// selected device only when it is newly selected or back online: a refresh
// that leaves the selection as it was starts no device work.
void DevicesPage::reload_devices() { start_refresh(state_, RefreshLog::Logged); }

// Three cases: an online device is selected and the notice cleared. An offline USB device only
// gets a hint, since the page reconnects only host:port serials. An offline network device is
// reconnected.
void DevicesPage::on_row_clicked(const std::string& serial) {
    if (state_.is_online(serial)) {
        select_and_save(state_, serial);
        set_status(std::nullopt);
        return;
    }
    if (!tarvintel_core::is_tcp_serial(serial)) {
        tarvintel_core::app_log(LogLevel::Warn, usb_hint_log_line(serial));
        set_status(std::string(kUsbHint));
        return;
    }
    // Only one reconnect runs at a time. A click on any serial while one is running is logged and
    // dropped.
    if (reconnecting_.has_value()) {
        tarvintel_core::app_log(LogLevel::Warn, "已有重连进行中，忽略对 " + serial + " 的重复点击");
        return;
    }
    start_reconnect(serial);
}

void DevicesPage::start_reconnect(const std::string& serial) {
    // reconnecting_ is set before the job starts and reset first in the completion, so it covers
    // exactly the job's lifetime.
    reconnecting_ = serial;
    set_status("正在重新连接 " + serial + " …");
    run_job(
        this, [adb_path = state_.adb_path.string(), serial] { return reconnect_job(adb_path, serial); },
        [this, serial](ReconnectOutcome outcome) {
            reconnecting_.reset();
            const ReconnectReport judged = judge_reconnect(serial, outcome);
            report(judged.notice);
            // Remembered in memory only; the next save writes it.
            if (judged.connected) stamp_connection(state_, serial, std::nullopt, unix_now());
            // The listing carried by the outcome is applied whether or not the reconnect
            // succeeded, without logging. refresh then redraws the page.
            apply_listing_taken_now(state_, outcome.listing, RefreshLog::Silent);
            refresh();
        });
}

// ---- preview, information and figures -------------------------------------

void DevicesPage::on_app_state_changed() {
    // A new selection clears all per-device data and collects if it is already online. The same
    // selection collects once when it comes online, and going offline re-arms that. For example:
    // select A while offline, nothing; A connects, collect; A drops, flag cleared; A returns,
    // collect again.
    const std::optional<std::string>& selected = state_.active_serial;
    const bool online = selected_connected_device(state_).has_value();
    bool collect = false;
    if (selected != observed_serial_) {
        observed_serial_ = selected;
        preview_ = ScreenPicture();
        capturing_ = false;
        overview_.reset();
        overview_error_.reset();
        figures_ = QuickFigures();
        auto_collected_ = online;
        collect = online;
    } else if (online && !auto_collected_) {
        auto_collected_ = true;
        collect = true;
    } else if (!online) {
        auto_collected_ = false;
    }
    if (collect) {
        tarvintel_core::app_log(LogLevel::Info, "活动设备已连接，自动采集屏幕预览 / 设备信息 / 性能采样");
        collect_device_data();
    }
    refresh();
}

void DevicesPage::collect_device_data() {
    capture_preview();
    // The overview is read only for a selected, connected device. The completion drops the result
    // if the selection has moved on.
    if (const auto serial = selected_connected_device(state_)) {
        run_job(
            this,
            [adb_path = state_.adb_path.string(), serial = *serial] {
                return tarvintel_core::adb_device_overview(adb_path, serial);
            },
            [this, serial = *serial](tarvintel_core::Result<tarvintel_core::DeviceOverview> result) {
                if (!still_selected(serial)) return;
                if (result.ok()) {
                    overview_ = std::move(result.value());
                    overview_error_.reset();
                } else {
                    // On failure the previous overview_ is left in place. The error text is stored
                    // beside it and logged.
                    overview_error_ = result.error().fmt();
                    tarvintel_core::app_log(LogLevel::Warn, "读取设备信息失败：" + *overview_error_);
                }
                refresh_preview();
            });
    }
    take_sample();
}

// The picture is decoded and fitted to the screen area off the UI thread.
void DevicesPage::capture_preview() {
    const auto serial = selected_connected_device(state_);
    if (!serial) return;
    // capturing_ is set and drawn before the job starts. If the selection changes,
    // on_app_state_changed has already cleared it, so the early return below leaves no busy state
    // behind.
    capturing_ = true;
    refresh_preview();
    run_job(
        this,
        [adb_path = state_.adb_path.string(), serial = *serial,
         area = preview_panel_->picture_area()]() -> tarvintel_core::Result<ScreenPicture> {
            auto png = tarvintel_core::adb_screenshot(adb_path, serial);
            // The failed screenshot's error is returned as the job's result, so decoding is
            // skipped.
            if (!png.ok()) return png.error();
            return decode_screen_picture(png.value(), area);
        },
        [this, serial = *serial](tarvintel_core::Result<ScreenPicture> result) {
            if (!still_selected(serial)) return;
            capturing_ = false;
            if (result.ok()) {
                preview_ = std::move(result.value());
            } else {
                tarvintel_core::app_log(LogLevel::Error, "截图失败：" + result.error().fmt());
            }
            refresh_preview();
        });
}

// A wait of 0 asks the sampler for an immediate sample, unlike the timer's kSampleWaitMs.
void DevicesPage::take_sample() { request_sample(0); }

// One sample of a device at a time: a slow device skips ticks instead of
// piling up jobs, and a skipped tick does not count, so the battery keeps
// its rhythm.
void DevicesPage::request_sample(int wait_ms) {
    const auto serial = selected_connected_device(state_);
    // sampling_ holds the serials with a request in flight. start_sample is reached only after
    // this check passes.
    if (!serial || sampling_.count(*serial) > 0) return;
    const bool read_battery = figures_.start_sample();
    sampling_.insert(*serial);
    state_.sampler().request(state_.adb_path.string(), *serial, sample_parts(read_battery), wait_ms, this,
                             [this, serial = *serial, read_battery](const tarvintel_core::SampleReadings& read) {
                                 // The serial is removed from sampling_ before the selection
                                 // check, so a deselected device can still be sampled again later.
                                 sampling_.erase(serial);
                                 if (!still_selected(serial)) return;
                                 const QuickFigures before = figures_;
                                 apply_sample_result(figures_, sample_result(read, read_battery));
                                 // The panel is redrawn only when the sample actually changed the
                                 // figures.
                                 if (figures_ != before) refresh_preview();
                             });
}

// Results of a device that is no longer selected belong to nothing shown.
bool DevicesPage::still_selected(const std::string& serial) const { return state_.active_serial == serial; }

void DevicesPage::tick() {
    // Each tick checks whether quick mirroring has ended on its own, and reports it if so.
    if (auto ended = quick_mirror_->take_if_ended()) {
        report(*ended);
        refresh_preview();
    }
    request_sample(kSampleWaitMs);
    watch_timer_->start();
}

// ---- quick mirroring ------------------------------------------------------

void DevicesPage::toggle_quick_mirror() {
    // A running mirror is stopped and its report shown. Otherwise one is started for the selected
    // connected device.
    if (quick_mirror_->running()) {
        report(quick_mirror_->stop());
        refresh_preview();
        return;
    }
    const auto serial = selected_connected_device(state_);
    if (!serial) {
        set_status("请先选择一台已连接的设备");
        return;
    }
    const QuickMirror::StartReport started = quick_mirror_->start(*serial, state_.data_dir);
    if (started.settings_set_aside) {
        // A toast is shown when starting the mirror set some settings aside. That message comes
        // from the start report.
        components::toast(this, components::ToastKind::Info, qs(*started.settings_set_aside));
    }
    report(started.notice);
    // When the mirroring tool is missing, a dialog shows the hint built from the data directory.
    if (started.tool_missing) {
        dialogs::open_output_dialog(this, QStringLiteral("未找到 scrcpy"),
                                    qs(QuickMirror::missing_tool_hint(state_.data_dir)));
    }
    refresh_preview();
}

// ---- APK install ----------------------------------------------------------

void DevicesPage::pick_apk() {
    // Only one install runs at a time. Picking is refused while installing_ is set.
    if (installing_) return;
    const auto serial = selected_connected_device(state_);
    if (!serial) {
        set_status("请先选择一台已连接的设备");
        return;
    }
    pick_apk_file(window_for_dialogs(),
                  guarded(this, [this, serial = *serial](std::optional<std::filesystem::path> path) {
                      if (path) install_apk(serial, *path);
                  }));
}

void DevicesPage::install_apk(const std::string& serial, const std::filesystem::path& path) {
    const std::string name = apk_display_name(path);
    // installing_ is set and drawn before the job. Its completion clears it and reports the result
    // even if another device is selected by then.
    installing_ = true;
    set_status("正在安装 " + name + " …");
    refresh_preview();
    run_job(
        this,
        [adb_path = state_.adb_path.string(), serial, path] {
            // The options come from page_install_options, so every install started from this page
            // uses the same options.
            return tarvintel_core::adb_install(adb_path, serial, path, page_install_options());
        },
        [this, name](tarvintel_core::Result<tarvintel_core::AdbOutput> outcome) {
            installing_ = false;
            const InstallReport result = judge_install(name, outcome);
            report(result.notice);
            if (result.toast) components::toast(this, components::ToastKind::Info, qs(*result.toast));
            refresh_preview();
        });
}

}  // namespace tarvintel_ui::pages::devices
