#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "dialogs/connection/discover/connect.h"
#include "net/discovery.h"
#include "net/lan_devices.h"
#include "net/lan_scan.h"

class QObject;
class QWidget;

// The information lines and result rows of the discover dialog, and the
// connect target each row stands for.
namespace tarvintel_ui::dialogs::discover {

// The scanned address with ":5555", labelled with the bare address.
ConnectTarget scan_target(const tarvintel_core::lan_scan::Ipv4Address& address);
// The entry's address with ":5555" unless it has a port, labelled with its label.
ConnectTarget api_target(const tarvintel_core::LanApiDevice& device);
// "host:port" with the address (else the host name) of the service, titled
// with its name or else that text; none without an address and a host name.
std::optional<ConnectTarget> mdns_target(const tarvintel_core::DiscoveredService& service);

// "可连接", "可配对" or "未知".
QString kind_text(tarvintel_core::ServiceKind kind);

using ConnectHandler = std::function<void(const ConnectTarget&)>;

// "name a.b.c.d/prefix" in small muted text.
QWidget* interface_line(const tarvintel_core::lan_scan::LocalInterface& interface);

// Each row ends in a "连接" button ("discover-scan-connect:" or
// "discover-mdns-connect:" followed by the target's address), disabled while
// `connecting`; a click calls `on_connect` with the row's target as long as
// `context` lives. The endpoint's rows are a list of their own
// (api_list_view.h).
QWidget* scan_hit_row(const tarvintel_core::lan_scan::Ipv4Address& address, bool connecting, QObject* context,
                      const ConnectHandler& on_connect);
// Null when the service has no row (no address and no host name). Only a
// connect service can be connected from here.
QWidget* mdns_service_row(const tarvintel_core::DiscoveredService& service, bool connecting, QObject* context,
                          const ConnectHandler& on_connect);

}  // namespace tarvintel_ui::dialogs::discover
