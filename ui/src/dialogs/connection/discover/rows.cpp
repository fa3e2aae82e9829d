/*
 * Builds the row widgets for scan hits and mDNS services and the ConnectTarget behind each row.
 * The target functions choose the address passed to adb and the label kept in the history. The row
 * builders put the row's text into the shared frame from result_row, whose button calls the
 * handler with the row's target when clicked.
 */
#include "dialogs/connection/discover/rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/one_line_text.h"
#include "components/qs.h"
#include "components/text_label.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs::discover {

using tarvintel_core::DiscoveredService;
using tarvintel_core::LanApiDevice;
using tarvintel_core::ServiceKind;
using tarvintel_core::lan_scan::Ipv4Address;
using tarvintel_core::lan_scan::LocalInterface;

namespace {

// The text lines of a row, stacked, taking the free width.
QWidget* text_column(const QString& first, const QString& second) {
    // The Ignored horizontal policy makes the layout ignore the text's width, so long text cannot
    // widen the row or push the button out.
    auto* column = new QWidget;
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(components::text_label(first, 12, theme::TextRole::Normal));
    layout->addWidget(components::text_label(second, 11, theme::TextRole::Muted));
    return column;
}

// The shared frame: the content on the left, "连接" on the right.
QWidget* result_row(QWidget* content, const QString& id_prefix, const ConnectTarget& target, bool enabled,
                    QObject* context, const ConnectHandler& on_connect) {
    // The id selector limits the rounded corners to this frame and keeps them off its children.
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("discover-row"));
    row->setStyleSheet(QStringLiteral("#discover-row { border-radius: 6px; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(content, 1);
    auto* connect = new QPushButton(QStringLiteral("连接"));
    // The button's name is the prefix followed by the target's address with its port, which gives
    // each row's button its own name.
    connect->setObjectName(id_prefix + components::qs(target.address));
    connect->setEnabled(enabled);
    // With context as the receiver, Qt drops the connection when context is destroyed. The lambda
    // holds its own copies of the handler and the target.
    QObject::connect(connect, &QPushButton::clicked, context, [on_connect, target] { on_connect(target); });
    layout->addWidget(connect, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

// The address gets the default port through with_default_port, while the label stays the bare
// address text.
ConnectTarget scan_target(const Ipv4Address& address) {
    return {tarvintel_core::with_default_port(address.text()), address.text()};
}

ConnectTarget api_target(const LanApiDevice& device) {
    return {tarvintel_core::with_default_port(device.address), device.label};
}

std::optional<ConnectTarget> mdns_target(const DiscoveredService& service) {
    // A resolved address is preferred over the host name.
    const std::optional<std::string>& host = service.address ? service.address : service.host;
    // An empty host counts as missing, so no target is built.
    if (!host || host->empty()) return std::nullopt;
    std::string address = tarvintel_core::join_address(*host, service.port);
    // Without a service name, the label falls back to the joined "host:port" text.
    std::string label = service.name.empty() ? address : service.name;
    return ConnectTarget{std::move(address), std::move(label)};
}

// Other breaks out of the switch to the "未知" return, like any value not listed here.
QString kind_text(ServiceKind kind) {
    switch (kind) {
    case ServiceKind::Connect: return QStringLiteral("可连接");
    case ServiceKind::Pairing: return QStringLiteral("可配对");
    case ServiceKind::Other: break;
    }
    return QStringLiteral("未知");
}

QWidget* interface_line(const LocalInterface& interface) {
    // The first arg call fills %1 and %2 with the name and the address text, and the second fills
    // %3 with the prefix length. A prefix of 24 gives "NAME ADDRESS/24".
    const QString text = QStringLiteral("%1 %2/%3")
                             .arg(components::qs(interface.name), components::qs(interface.address.text()))
                             .arg(interface.prefix_len);
    return components::text_label(text, 11, theme::TextRole::Muted);
}

QWidget* scan_hit_row(const Ipv4Address& address, bool connecting, QObject* context, const ConnectHandler& on_connect) {
    const ConnectTarget target = scan_target(address);
    // A scan row has one line: the address with its port.
    QLabel* text = components::text_label(components::qs(target.address), 12, theme::TextRole::Normal);
    return result_row(text, QStringLiteral("discover-scan-connect:"), target, !connecting, context, on_connect);
}

QWidget* mdns_service_row(const DiscoveredService& service, bool connecting, QObject* context,
                          const ConnectHandler& on_connect) {
    const std::optional<ConnectTarget> target = mdns_target(service);
    if (!target) return nullptr;
    // The second line reads "label [kind]", with the label passed through one_line_text.
    const QString title =
        QStringLiteral("%1 [%2]").arg(components::one_line_text(target->label), kind_text(service.kind));
    QWidget* text = text_column(components::one_line_text(target->address), title);
    // Only connect services are enabled; pairing and unknown services are listed with their button
    // disabled.
    const bool enabled = service.kind == ServiceKind::Connect && !connecting;
    return result_row(text, QStringLiteral("discover-mdns-connect:"), *target, enabled, context, on_connect);
}

}  // namespace tarvintel_ui::dialogs::discover
