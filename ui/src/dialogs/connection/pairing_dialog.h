#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvintel_ui {
class AppState;
namespace components {
class BusyButton;
}
}  // namespace tarvintel_ui

namespace tarvintel_ui::dialogs {

// What one pairing run ends with. Paired: `text` is the connect message
// when a connect followed ("已连接 ADDRESS", and `connected_address` is set),
// else the paired address, and `connect_failure` holds the reason a connect
// that was tried failed. Not paired: `text` is the reason.
struct PairRunResult {
    bool ok = false;
    std::string text;
    std::optional<std::string> connected_address;
    std::optional<std::string> connect_failure;
    bool operator==(const PairRunResult&) const = default;
};

// What the dialog that opened a pairing offers it: the port of the host's
// wireless-debugging connect service when its browse knows one, and the
// hand-over when a pairing did not end connected (the opener then asks for
// the connect port).
struct PairingLinks {
    std::function<std::optional<uint16_t>(const QString& host)> connect_port;
    std::function<void(const QString& host)> paired_only;
};

// "无线调试配对": pairs a device for wireless debugging with its six-digit
// code, then connects to the host's connect service when its port is known
// (the pairing port serves pairing only).
class PairingDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr uint16_t kDefaultPairingPort = 37201;

    static void open(QWidget* window, AppState& state, const std::optional<QString>& host, std::optional<uint16_t> port,
                     PairingLinks links = {});

    // The blocking work of one run: adb pair, then, given a connect port,
    // adb connect to the same host on it.
    static PairRunResult pair_job(const std::string& adb_path, const std::string& host, uint16_t port,
                                  const std::string& code, std::optional<uint16_t> connect_port);

private:
    PairingDialog(AppState& state, const std::optional<QString>& host, std::optional<uint16_t> port,
                  PairingLinks links);

    void build_ui(const QString& host, const QString& port);
    void connect_signals();
    void refresh();

    // Checks the inputs and starts a run in the background.
    void pair();
    void finish_pair(const PairRunResult& result);

    std::optional<QString> error_;
    AppState& state_;
    PairingLinks links_;
    QLineEdit* host_input_ = nullptr;
    QLineEdit* port_input_ = nullptr;
    QLineEdit* code_input_ = nullptr;
    bool busy_ = false;

    QLabel* error_label_ = nullptr;
    QPushButton* cancel_ = nullptr;
    components::BusyButton* pair_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
