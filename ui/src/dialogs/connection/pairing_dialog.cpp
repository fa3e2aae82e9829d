#include "dialogs/connection/pairing_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "store/app_log.h"
#include "state/app_state.h"
#include "components/busy_button.h"
#include "components/toast_host.h"
#include "adb/connect_commands.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/form_field.h"
#include "dialogs/connection/host_port.h"
#include "dialogs/common/refresh_devices.h"
#include "dialogs/common/view_dialog.h"
#include "state/run_job.h"
#include "theme/theme.h"
#include "base/unicode.h"

namespace tarvintel_ui::dialogs {
namespace {

using components::ToastKind;
using tarvintel_core::LogLevel;

QLineEdit* small_input(const char* id, const QString& text, const QString& placeholder) {
    auto* input = new QLineEdit(text);
    input->setObjectName(QString::fromLatin1(id));
    input->setPlaceholderText(placeholder);
    return input;
}

// The code trimmed of white space when it is then six ASCII digits.
std::optional<std::string> pairing_code(const QString& text) {
    const std::string utf8 = text.toStdString();
    const std::string code(tarvintel_core::unicode::trim(utf8));
    const bool six_digits =
        code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!six_digits) return std::nullopt;
    return code;
}

void report_pairing(QWidget* window, AppState* state, const PairRunResult& result) {
    if (!result.ok) {
        tarvintel_core::app_log(LogLevel::Error, "配对失败：" + result.text);
        return;
    }
    if (state != nullptr) refresh_devices(*state);
    const std::string message = "已配对并连接 " + result.text;
    tarvintel_core::app_log(LogLevel::Info, message);
    components::toast(window, ToastKind::Success, QString::fromStdString(message));
    close_top_dialog(window);
}

}  // namespace

PairingDialog::PairingDialog(AppState& state, const std::optional<QString>& host, std::optional<uint16_t> port)
    : state_(state) {
    build_ui(host.value_or(QString()), QString::number(port.value_or(kDefaultPairingPort)));
    connect_signals();
    refresh();
}

void PairingDialog::open(QWidget* window, AppState& state, const std::optional<QString>& host,
                         std::optional<uint16_t> port) {
    open_view_dialog(window, QStringLiteral("无线调试配对"), 440, new PairingDialog(state, host, port));
}

void PairingDialog::build_ui(const QString& host, const QString& port) {
    host_input_ = small_input("pair-host", host, QStringLiteral("192.168.1.5"));
    port_input_ = small_input("pair-port", port, QStringLiteral("37201"));
    code_input_ = small_input("pair-code", QString(), QStringLiteral("6 位配对码"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* hint = new QLabel(QStringLiteral("在设备「无线调试」页面获取配对码，随后在此输入完成配对。"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    theme::set_text_size(hint, 12);
    theme::set_text_role(hint, theme::TextRole::Muted);
    column->addWidget(hint);
    column->addWidget(form_field(QStringLiteral("地址"), host_input_));
    column->addWidget(form_field(QStringLiteral("配对端口"), port_input_));
    column->addWidget(form_field(QStringLiteral("配对码"), code_input_));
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
}

void PairingDialog::refresh() {
    error_label_->setVisible(error_.has_value());
    error_label_->setText(error_.value_or(QString()));
    pair_->set_busy(busy_);
}

void PairingDialog::pair() {
    const std::optional<HostPort> address =
        parse_host_port(host_input_->text() + QLatin1Char(':') + port_input_->text(), kDefaultPairingPort);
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
    error_.reset();
    busy_ = true;
    refresh();

    // Bound to the window: a run outlives a closed dialog and still logs and,
    // on success, refreshes, toasts and closes the top dialog.
    QWidget* window = dialog_host(this);
    QPointer<PairingDialog> dialog = this;
    QPointer<AppState> shared = &state_;
    run_job(window,
            [adb = state_.adb_path.string(), host = address->host.toStdString(), port = address->port, code = *code] {
                return pair_job(adb, host, port, code);
            },
            [window, dialog, shared](const PairRunResult& result) {
                if (dialog) dialog->finish_pair(result);
                report_pairing(window, shared.data(), result);
            });
}

PairRunResult PairingDialog::pair_job(const std::string& adb_path, const std::string& host, uint16_t port,
                                      const std::string& code) {
    const tarvintel_core::PairOutcome paired = tarvintel_core::run_adb_pair(adb_path, host, port, code);
    if (!paired.paired) return {false, paired.text};
    // The connect goes to the host and port just paired. Reading the paired
    // address back would take an IPv6 host with its port as a longer host.
    const auto connected = tarvintel_core::run_adb_connect(adb_path, host, {port});
    if (!connected.ok()) return {false, "配对成功，但连接失败：" + connected.error().fmt()};
    return {true, connected->address};
}

void PairingDialog::finish_pair(const PairRunResult& result) {
    busy_ = false;
    if (result.ok) {
        error_.reset();
    } else {
        error_ = QString::fromStdString(result.text);
    }
    refresh();
}

}  // namespace tarvintel_ui::dialogs
