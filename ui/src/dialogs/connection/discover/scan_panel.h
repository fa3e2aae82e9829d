#pragma once

#include <QWidget>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "dialogs/connection/discover/connect.h"
#include "net/lan_scan.h"

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace tarvintel_ui::dialogs::discover {

// The "局域网扫描" tab of the discover dialog: the local interfaces and
// their candidate count, the scan timeout, the subnet scan of port 5555
// with its progress, and a row per address found.
class ScanPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScanPanel(ConnectRequest on_connect, QWidget* parent = nullptr);

    // Nothing while a scan runs.
    void start_lan_scan();

    // Writes the state into the widgets, the rows disabled while
    // `connecting`. The results take the room below the fields, so the
    // fields stay where they are whatever arrives.
    void refresh(bool connecting);

signals:
    // The scan moved on by itself (progress, results): the dialog redraws.
    void changed();

private:
    using Counter = std::shared_ptr<std::atomic<size_t>>;

    void build_ui();
    void connect_signals();
    bool scan_progress_tick();
    void finish_lan_scan(const std::vector<tarvintel_core::lan_scan::Ipv4Address>& found);
    QWidget* results_view(bool connecting);

    ConnectRequest on_connect_;
    std::vector<tarvintel_core::lan_scan::LocalInterface> interfaces_;
    size_t candidate_count_ = 0;
    uint64_t scan_timeout_ms_ = 200;
    bool scanning_ = false;
    Counter scan_done_;
    Counter scan_total_;
    std::optional<std::vector<tarvintel_core::lan_scan::Ipv4Address>> scan_results_;

    QTabBar* scan_timeout_ = nullptr;
    QPushButton* scan_start_ = nullptr;
    QLabel* scan_progress_ = nullptr;
    QVBoxLayout* scan_area_ = nullptr;

    // What the result area shows now, so a redraw rebuilds it only when that
    // changes (a rebuilt button would lose a click in progress).
    using Shown = std::tuple<std::optional<std::vector<tarvintel_core::lan_scan::Ipv4Address>>, bool>;
    std::optional<Shown> shown_;
};

}  // namespace tarvintel_ui::dialogs::discover
