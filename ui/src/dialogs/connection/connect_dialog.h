#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "adb/connect_commands.h"
#include "base/result.h"
#include "dialogs/connection/mdns/discovery.h"
#include "dialogs/connection/pairing_dialog.h"
#include "net/discovery.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tarvintel_ui {
class AppState;
namespace components {
class BusyButton;
}
}  // namespace tarvintel_ui

namespace tarvintel_ui::dialogs {

// "连接设备": USB mode reminds of the driver and refreshes the list; network
// mode connects a host and port through adb and lists the wireless-debugging
// services that the dialog's own mDNS browse has found.
class ConnectDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr uint16_t kDefaultPort = 5555;

    // `start_discovery` starts the mDNS browse at once.
    static void open(QWidget* window, AppState& state, bool start_discovery);

private:
    explicit ConnectDialog(AppState& state);

    void build_ui();
    QWidget* build_network_pane();
    QWidget* build_usb_pane();
    QWidget* build_discovered_section();
    void connect_signals();
    void refresh();
    void refresh_discovered();

    void set_mode(int index);
    // The frame takes the height of the mode now shown.
    void fit_height();
    // Checks the address and starts a connect in the background.
    void connect_device();
    void finish_connect(const tarvintel_core::Result<tarvintel_core::ConnectedAddress>& result);

    // Starts the mDNS browse (nothing when it runs); a failure becomes the
    // error line.
    void start_discovery();
    // A pairing row opens the pairing dialog, a connect row fills the form.
    void use_discovered_service(const QString& target, uint16_t port, bool pairing);
    // What a pairing opened from here needs of this dialog: the connect port
    // the browse knows for a host, and the hand-over after a pairing alone.
    PairingLinks pairing_links();
    // Network mode with the paired host filled in and the port left to the user.
    void await_connect_port(const QString& host);

    std::optional<QString> error_;
    mdns::MdnsDiscovery mdns_;
    AppState& state_;
    QLineEdit* host_input_ = nullptr;
    QLineEdit* port_input_ = nullptr;
    bool tcp_mode_ = false;
    bool busy_ = false;

    QPushButton* usb_tab_ = nullptr;
    QPushButton* tcp_tab_ = nullptr;
    QWidget* network_pane_ = nullptr;
    QWidget* usb_pane_ = nullptr;
    QWidget* discovered_section_ = nullptr;
    components::BusyButton* connect_ = nullptr;
    components::BusyButton* refresh_usb_ = nullptr;
    components::BusyButton* discover_ = nullptr;
    QLabel* error_label_ = nullptr;
    QVBoxLayout* discovered_list_ = nullptr;
    // What the list shows now, so a redraw without news keeps its rows.
    std::vector<tarvintel_core::DiscoveredService> shown_services_;
    bool shown_running_ = false;
    bool list_built_ = false;
};

}  // namespace tarvintel_ui::dialogs
