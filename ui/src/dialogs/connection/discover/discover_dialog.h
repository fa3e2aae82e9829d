#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/connection/discover/connect.h"

class QLabel;
class QTabBar;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

namespace discover {
class ApiPanel;
class MdnsPanel;
class ScanPanel;
}  // namespace discover

enum class DiscoverTab : uint8_t { Scan = 0, Api = 1, Mdns = 2 };

// "发现设备": finds devices on the local network by a subnet scan of port
// 5555, by the LAN device-list endpoint and by mDNS (a tab each), and
// connects them. Scans, fetches, the browse and connect runs go on whichever
// tab is shown; results that arrive after the dialog closed are dropped.
class DiscoverDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit DiscoverDialog(AppState& state);

    void build_ui();
    void connect_signals();
    void refresh();
    // One connect run at a time; a request while one runs is dropped.
    void connect_addresses(std::vector<discover::ConnectTarget> targets, bool all);
    void finish_connect(const discover::ConnectReport& report, bool all);

    AppState& state_;
    bool connecting_ = false;
    std::optional<std::string> status_;
    DiscoverTab tab_ = DiscoverTab::Scan;

    QTabBar* tabs_ = nullptr;
    discover::ScanPanel* scan_ = nullptr;
    discover::ApiPanel* api_ = nullptr;
    discover::MdnsPanel* mdns_ = nullptr;
    QLabel* status_line_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
