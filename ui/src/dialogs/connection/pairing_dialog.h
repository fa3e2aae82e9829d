#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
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

// What one pairing run ends with: the connected address, or the text for
// the error line.
struct PairRunResult {
    bool ok = false;
    std::string text;
    bool operator==(const PairRunResult&) const = default;
};

// "无线调试配对": pairs a device for wireless debugging with its six-digit
// code, then connects to the paired address.
class PairingDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr uint16_t kDefaultPairingPort = 37201;

    static void open(QWidget* window, AppState& state, const std::optional<QString>& host,
                     std::optional<uint16_t> port);

    // The blocking work of one run: adb pair, then adb connect to the same
    // host and port.
    static PairRunResult pair_job(const std::string& adb_path, const std::string& host, uint16_t port,
                                  const std::string& code);

private:
    PairingDialog(AppState& state, const std::optional<QString>& host, std::optional<uint16_t> port);

    void build_ui(const QString& host, const QString& port);
    void connect_signals();
    void refresh();

    // Checks the inputs and starts a run in the background.
    void pair();
    void finish_pair(const PairRunResult& result);

    std::optional<QString> error_;
    AppState& state_;
    QLineEdit* host_input_ = nullptr;
    QLineEdit* port_input_ = nullptr;
    QLineEdit* code_input_ = nullptr;
    bool busy_ = false;

    QLabel* error_label_ = nullptr;
    QPushButton* cancel_ = nullptr;
    components::BusyButton* pair_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
