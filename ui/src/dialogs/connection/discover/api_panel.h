#pragma once

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/result.h"
#include "dialogs/connection/discover/connect.h"
#include "net/lan_devices.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs::discover {

class ApiListView;

// The "接口发现" tab of the discover dialog: the address of the LAN
// device-list endpoint (saved in the settings when fetched), the fetch, and
// a list of the usable devices with "全部连接".
class ApiPanel : public QWidget {
    Q_OBJECT
public:
    ApiPanel(AppState& state, ConnectRequest on_connect, QWidget* parent = nullptr);

    void fetch_api_devices();

    // Writes the state into the widgets, the rows' buttons and "全部连接"
    // disabled while `connecting`. The results take the room below the
    // fields, so the fields stay where they are whatever arrives.
    void refresh(bool connecting);

signals:
    // A fetch started or ended: the dialog redraws.
    void changed();

private:
    using LanFetch = tarvintel_core::Result<std::vector<tarvintel_core::LanApiDevice>>;

    void build_ui();
    void save_api_url(const std::string& url);
    void finish_api_fetch(const LanFetch& result);
    QWidget* results_view();
    QWidget* device_list_view();
    void show_connecting(bool connecting);

    AppState& state_;
    ConnectRequest on_connect_;
    bool api_fetching_ = false;
    std::optional<std::vector<tarvintel_core::LanApiDevice>> api_devices_;
    uint64_t api_devices_generation_ = 0;  // counts every change of api_devices_
    size_t api_filtered_count_ = 0;
    std::optional<std::string> api_error_;

    QLineEdit* api_url_input_ = nullptr;
    QPushButton* api_fetch_ = nullptr;
    QVBoxLayout* api_area_ = nullptr;
    QPointer<ApiListView> api_list_;
    QPointer<QPushButton> api_connect_all_;

    // What the result area shows now (the error, the fetch, which devices),
    // so a redraw rebuilds it only when that changes: a rebuilt button would
    // lose a click in progress. A connect run only changes the buttons.
    using Shown = std::tuple<std::optional<std::string>, bool, uint64_t>;
    std::optional<Shown> shown_;
};

}  // namespace tarvintel_ui::dialogs::discover
