/*
 * A form that pairs a device through adb wireless debugging and, when a connect port is known,
 * connects it too. pair() checks the address and the six-digit code, marks the dialog busy and
 * hands pair_job to run_job. The completion callback reaches the dialog and the AppState only
 * through QPointer guards. It updates the dialog if it is still open, records a connected device,
 * and logs and toasts through report_pairing. It calls the paired_only link when nothing was
 * connected. refresh() copies error_ and busy_ into the widgets and must follow every change to
 * them.
 */
#include "dialogs/connection/pairing_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "adb/connect_commands.h"
#include "base/unicode.h"
#include "components/busy_button.h"
#include "components/controls.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/form_field.h"
#include "dialogs/common/view_dialog.h"
#include "dialogs/connection/host_port.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "state/device_refresh.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using components::ToastKind;
using tarvintel_core::LogLevel;

// The code trimmed of white space when it is then six ASCII digits.
std::optional<std::string> pairing_code(const QString& text) {
    // The trimmed UTF-8 size is counted in bytes, so only ASCII digits pass. Examples: " 123456 "
    // gives "123456", while "12345" and six full-width digits give nullopt.
    const std::string utf8 = text.toStdString();
    const std::string code(tarvintel_core::unicode::trim(utf8));
    const bool six_digits =
        code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!six_digits) return std::nullopt;
    return code;
}

void report_pairing(QWidget* window, QWidget* own_body, const PairRunResult& result) {
    // A failure is only logged here. Its text reaches the form through finish_pair while the
    // dialog is open.
    if (!result.ok) {
        tarvintel_core::app_log(LogLevel::Error, "配对失败：" + result.text);
        return;
    }
    // After a connect, result.text is the connect message; otherwise it is the pair output.
    std::string message = result.connected_address ? "已配对，" + result.text : "已配对 " + result.text;
    if (result.connect_failure) message += "，但连接失败：" + *result.connect_failure;
    // Pairing succeeded but the connect failed: this is logged as a warning and toasted as Info
    // rather than Success.
    tarvintel_core::app_log(result.connect_failure ? LogLevel::Warn : LogLevel::Info, message);
    components::toast(window, result.connect_failure ? ToastKind::Info : ToastKind::Success,
                      QString::fromStdString(message));
    // Only this dialog closes; when it is gone already nothing does.
    if (own_body != nullptr) close_dialog_of(own_body);
}

}  // namespace

PairingDialog::PairingDialog(AppState& state, const std::optional<QString>& host, std::optional<uint16_t> port,
                             PairingLinks links)
    : state_(state), links_(std::move(links)) {
    // An absent host leaves the field empty, and an absent port shows kDefaultPairingPort.
    build_ui(host.value_or(QString()), QString::number(port.value_or(kDefaultPairingPort)));
    connect_signals();
    refresh();
}

void PairingDialog::open(QWidget* window, AppState& state, const std::optional<QString>& host,
                         std::optional<uint16_t> port, PairingLinks links) {
    open_view_dialog(window, QStringLiteral("无线调试配对"), 440,
                     new PairingDialog(state, host, port, std::move(links)));
}

void PairingDialog::build_ui(const QString& host, const QString& port) {
    host_input_ = components::line_field(QStringLiteral("pair-host"), host, QStringLiteral("192.168.1.5"));
    port_input_ = components::line_field(QStringLiteral("pair-port"), port, QStringLiteral("37201"));
    code_input_ = components::line_field(QStringLiteral("pair-code"), QString(), QStringLiteral("6 位配对码"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(components::text_label(QStringLiteral("在设备「无线调试」页面获取配对码，随后在此输入完成配对。"),
                                             12, theme::TextRole::Muted, nullptr, {.wrap = true}));
    column->addWidget(form_field(QStringLiteral("地址"), host_input_));
    column->addWidget(form_field(QStringLiteral("配对端口"), port_input_));
    column->addWidget(form_field(QStringLiteral("配对码"), code_input_));
    // The label stays hidden until refresh() finds an error_ to show.
    error_label_ = error_text(QString());
    error_label_->setObjectName(QStringLiteral("pair-error"));
    column->addWidget(error_label_);

    cancel_ = new QPushButton(QStringLiteral("取消"));
    cancel_->setObjectName(QStringLiteral("pair-cancel"));
    cancel_->setProperty("size", QStringLiteral("small"));
    pair_ = new components::BusyButton(QStringLiteral("pair-do"), QStringLiteral("配对"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(pair_);
    column->addLayout(buttons);
}

void PairingDialog::connect_signals() {
    connect(cancel_, &QPushButton::clicked, this, [this] { close_dialog_of(this); });
    connect(pair_, &QPushButton::clicked, this, [this] { pair(); });
    set_primary_action(pair_);
}

void PairingDialog::refresh() {
    error_label_->setVisible(error_.has_value());
    error_label_->setText(error_.value_or(QString()));
    pair_->set_busy(busy_);
}

void PairingDialog::pair() {
    const std::optional<HostPort> address =
        parse_address_fields(host_input_->text(), port_input_->text(), std::nullopt);
    if (!address) {
        error_ = QStringLiteral("请输入有效的地址与配对端口");
        refresh();
        return;
    }
    const std::optional<std::string> code = pairing_code(code_input_->text());
    if (!code) {
        error_ = QStringLiteral("配对码应为 6 位数字");
        refresh();
        return;
    }
    // The old error is cleared and the busy state shown before the job starts.
    error_.reset();
    busy_ = true;
    refresh();

    // Bound to the window: a run outlives a closed dialog and still logs and,
    // on success, remembers a connected device, refreshes and toasts.
    QWidget* window = dialog_host(this);
    // These become null when the dialog or the AppState is destroyed, so the callback checks them
    // before each use.
    QPointer<PairingDialog> dialog = this;
    QPointer<AppState> shared = &state_;
    const std::optional<uint16_t> connect_port =
        links_.connect_port ? links_.connect_port(address->host) : std::nullopt;
    run_job(
        window,
        [adb = state_.adb_path.string(), host = address->host.toStdString(), port = address->port, code = *code,
         connect_port] { return pair_job(adb, host, port, code, connect_port); },
        [window, dialog, shared, host = address->host, paired_only = links_.paired_only](const PairRunResult& result) {
            if (dialog) dialog->finish_pair(result);
            if (result.connected_address && shared) remember_connected(*shared, *result.connected_address);
            // dialog.data() is null once the dialog has closed, and report_pairing then closes
            // nothing.
            report_pairing(window, dialog.data(), result);
            // This also runs when pairing worked but the connect failed, since that outcome
            // carries no connected address.
            if (result.ok && !result.connected_address && paired_only) paired_only(host);
        });
}

PairRunResult PairingDialog::pair_job(const std::string& adb_path, const std::string& host, uint16_t port,
                                      const std::string& code, std::optional<uint16_t> connect_port) {
    const tarvintel_core::PairOutcome paired = tarvintel_core::run_adb_pair(adb_path, host, port, code);
    // Pairing failed: the result is not ok, and adb's pair output becomes the text.
    if (!paired.paired) return {false, paired.text, std::nullopt, std::nullopt};
    // With no connect port, the device is paired and no connect is tried.
    if (!connect_port) return {true, paired.text, std::nullopt, std::nullopt};
    // The connect is tried on the single port the link gave.
    const auto connected = tarvintel_core::run_adb_connect(adb_path, host, {*connect_port});
    if (!connected.ok()) {
        return {true, paired.text, std::nullopt, tarvintel_core::connect_failure_text(connected.error())};
    }
    return {true, tarvintel_core::connected_text(*connected), connected->address, std::nullopt};
}

void PairingDialog::finish_pair(const PairRunResult& result) {
    // Busy is cleared on every outcome, and a failure's text becomes the form's error.
    busy_ = false;
    if (result.ok) {
        error_.reset();
    } else {
        error_ = QString::fromStdString(result.text);
    }
    refresh();
}

}  // namespace tarvintel_ui::dialogs
