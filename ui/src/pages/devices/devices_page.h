#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/overview.h"
#include "pages/devices/device_sections.h"
#include "pages/devices/page_notice.h"
#include "pages/devices/quick_figures.h"
#include "pages/devices/screen_image.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tarvintel_ui {
class AppState;
namespace components {
class ElidedLabel;
class ErrorBar;
}  // namespace components
}  // namespace tarvintel_ui

namespace tarvintel_ui::components {
class BusyButton;
}

namespace tarvintel_ui::pages::devices {

class DeviceListView;
class PreviewPanel;
class QuickMirror;

// The first page: the device list in three sections and the preview panel
// of the selected device. Device data lives in AppState; the page holds what
// belongs to the preview and its one status line.
class DevicesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWatchIntervalMs = 2000;
    // A watcher tick's sample waits this long at most for another view's
    // run of the same device to join (the performance page's, every second
    // by default), so that one adb process serves both.
    static constexpr int kSampleWaitMs = 1500;

    DevicesPage(AppState& state, QWidget* parent = nullptr);
    ~DevicesPage() override;

    // Lists the devices through adb in the background, merges and logs the
    // result.
    void reload_devices();

    // Selects an online device, or reconnects a network device.
    void on_row_clicked(const std::string& serial);
    void capture_preview();
    void collect_device_data();
    // One quick-figures sample of the selected online device, started at once.
    void take_sample();
    // One run of the 2-second watcher: notices an ended quick mirror and
    // samples the selected device.
    void tick();
    void toggle_quick_mirror();
    void pick_apk();
    void install_apk(const std::string& serial, const std::filesystem::path& path);

    const std::optional<std::string>& status() const { return status_; }
    const QuickFigures& figures() const { return figures_; }

private:
    void build_ui();
    QWidget* build_header();
    QWidget* build_notice(QWidget* header);
    void connect_signals();
    void refresh();
    void refresh_header();
    void refresh_list();
    void refresh_bars();
    void refresh_preview();

    void on_app_state_changed();
    void request_sample(int wait_ms);
    void start_reconnect(const std::string& serial);
    void report(const PageNotice& notice);
    void set_status(std::optional<std::string> status);
    bool still_selected(const std::string& serial) const;
    QWidget* window_for_dialogs();

    AppState& state_;
    std::optional<std::string> status_;
    std::optional<std::string> reconnecting_;
    std::optional<tarvintel_core::DeviceOverview> overview_;
    std::optional<std::string> overview_error_;
    std::optional<std::string> observed_serial_;
    QuickFigures figures_;
    ScreenPicture preview_;
    bool capturing_ = false;
    std::set<std::string> sampling_;  // devices with a quick-figure sample in flight
    bool auto_collected_ = false;
    bool installing_ = false;
    std::unique_ptr<QuickMirror> quick_mirror_;

    // What the list shows now: its rows are made again only when the records
    // or the online devices change; a new selection only marks rows.
    struct ShownList {
        std::vector<tarvintel_core::Device> devices;
        std::vector<std::string> online;
        std::optional<std::string> selected;
    };
    std::optional<ShownList> shown_list_;

    components::BusyButton* refresh_button_ = nullptr;
    components::BusyButton* connect_button_ = nullptr;
    components::BusyButton* discover_button_ = nullptr;
    components::BusyButton* adb_service_button_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    QWidget* notice_bar_ = nullptr;
    components::ElidedLabel* notice_text_ = nullptr;
    DeviceListView* list_ = nullptr;
    PreviewPanel* preview_panel_ = nullptr;
    QTimer* watch_timer_ = nullptr;
};

}  // namespace tarvintel_ui::pages::devices
