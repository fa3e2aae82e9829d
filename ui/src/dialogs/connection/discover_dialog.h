#pragma once

#include <QWidget>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/connection/discover_connect.h"
#include "dialogs/connection/mdns_discovery.h"
#include "net/discovery.h"
#include "net/lan_devices.h"
#include "net/lan_scan.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

enum class DiscoverTab : uint8_t { Scan = 0, Api = 1, Mdns = 2 };

// "发现设备": finds devices on the local network by a subnet scan of port
// 5555, by the LAN device-list endpoint and by mDNS, and connects them.
// Scans, fetches, the browse and connect runs go on whichever tab is shown;
// results that arrive after the dialog closed are dropped.
class DiscoverDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

    // The handlers of the dialog's buttons.
    void start_lan_scan();
    void fetch_api_devices();
    void start_mdns();
    void connect_address(const discover::ConnectTarget& target);
    void connect_addresses(std::vector<discover::ConnectTarget> targets, bool all);

private:
    using Counter = std::shared_ptr<std::atomic<size_t>>;
    using LanFetch = tarvintel_core::Result<std::vector<tarvintel_core::LanApiDevice>>;

    explicit DiscoverDialog(AppState& state);

    void build_ui();
    QWidget* build_scan_page();
    QWidget* build_api_page();
    QWidget* build_mdns_page();
    void connect_signals();

    void refresh();
    // Each returns whether its result area was rebuilt.
    bool refresh_scan();
    bool refresh_api();
    bool refresh_mdns();

    bool scan_progress_tick();
    void finish_lan_scan(const std::vector<tarvintel_core::lan_scan::Ipv4Address>& found);
    void save_api_url(const std::string& url);
    void finish_api_fetch(const LanFetch& result);
    void finish_connect(const discover::ConnectReport& report, bool all);

    QWidget* scan_results_view();
    QWidget* api_results_view();
    QWidget* mdns_results_view(const std::vector<tarvintel_core::DiscoveredService>& services);

    AppState& state_;

    std::vector<tarvintel_core::lan_scan::LocalInterface> interfaces_;
    size_t candidate_count_ = 0;
    uint64_t scan_timeout_ms_ = 200;
    bool scanning_ = false;
    Counter scan_done_;
    Counter scan_total_;
    std::optional<std::vector<tarvintel_core::lan_scan::Ipv4Address>> scan_results_;
    bool api_fetching_ = false;
    std::optional<std::vector<tarvintel_core::LanApiDevice>> api_devices_;
    size_t api_filtered_count_ = 0;
    std::optional<std::string> api_error_;
    mdns::MdnsDiscovery mdns_;
    bool connecting_ = false;
    std::optional<std::string> status_;
    DiscoverTab tab_ = DiscoverTab::Scan;

    QTabBar* tabs_ = nullptr;
    QWidget* pages_[3] = {nullptr, nullptr, nullptr};
    QTabBar* scan_timeout_ = nullptr;
    QPushButton* scan_start_ = nullptr;
    QLabel* scan_progress_ = nullptr;
    QVBoxLayout* scan_area_ = nullptr;
    QLineEdit* api_url_input_ = nullptr;
    QPushButton* api_fetch_ = nullptr;
    QVBoxLayout* api_area_ = nullptr;
    QPushButton* mdns_start_ = nullptr;
    QVBoxLayout* mdns_area_ = nullptr;
    QLabel* status_line_ = nullptr;

    // What each result area shows now, so a redraw rebuilds it only when
    // that changes (a rebuilt button would lose a click in progress).
    using ScanShown = std::tuple<std::optional<std::vector<tarvintel_core::lan_scan::Ipv4Address>>, bool>;
    using ApiShown = std::tuple<std::optional<std::string>, bool,
                                std::optional<std::vector<tarvintel_core::LanApiDevice>>, bool>;
    using MdnsShown = std::tuple<bool, std::vector<tarvintel_core::DiscoveredService>, bool>;
    std::optional<ScanShown> scan_shown_;
    std::optional<ApiShown> api_shown_;
    std::optional<MdnsShown> mdns_shown_;
    int tab_shown_ = -1;
};

}  // namespace tarvintel_ui::dialogs
