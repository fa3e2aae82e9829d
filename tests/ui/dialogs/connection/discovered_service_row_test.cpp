/*
 * Checks discovered_row, which turns one discovered mDNS service into a connection-dialog row or
 * into nothing. A case table covers the service kinds and which of address and host name becomes
 * the target. Each case is traced by its name, so a failure identifies it.
 */
#include <gtest/gtest.h>

#include "dialogs/connection/discovered_service_row.h"

using tarvintel_core::DiscoveredService;
using tarvintel_core::ServiceKind;
using tarvintel_ui::dialogs::discovered_row;
using tarvintel_ui::dialogs::DiscoveredRow;

namespace {

// Builds a service with a fixed instance name; only host, address, port and kind vary between
// cases.
DiscoveredService service(std::optional<std::string> host, std::optional<std::string> address, uint16_t port,
                          ServiceKind kind) {
    DiscoveredService s;
    s.name = "adb-R58M-x";
    s.host = std::move(host);
    s.address = std::move(address);
    s.port = port;
    s.kind = kind;
    return s;
}

}  // namespace

TEST(DiscoveredRow, TargetBadgeHintAndId) {
    struct Case {
        const char* name;
        DiscoveredService input;
        std::optional<DiscoveredRow> expected;
    };
    // Each expected row lists the target, port, a flag set only for the pairing case, the label,
    // the hint and the id. The address wins when present, and the host name is used only when the
    // address is absent. An empty address, no address or host, or the Other kind all give no row.
    // An IPv6 address is joined to its port unbracketed, as in fe80::1:41235.
    const Case cases[] = {
        {"pairing service", service("Pixel-7.local", "192.168.1.20", 37123, ServiceKind::Pairing),
         DiscoveredRow{QStringLiteral("192.168.1.20"), 37123, true, QStringLiteral("192.168.1.20:37123  [可配对]"),
                       QStringLiteral("点击配对"), QStringLiteral("disc-192.168.1.20:37123")}},
        {"connect service", service(std::nullopt, "192.168.1.20", 41235, ServiceKind::Connect),
         DiscoveredRow{QStringLiteral("192.168.1.20"), 41235, false, QStringLiteral("192.168.1.20:41235  [可连接]"),
                       QStringLiteral("点击填入"), QStringLiteral("disc-192.168.1.20:41235")}},
        {"host name without address", service("Pixel-7.local", std::nullopt, 41235, ServiceKind::Connect),
         DiscoveredRow{QStringLiteral("Pixel-7.local"), 41235, false, QStringLiteral("Pixel-7.local:41235  [可连接]"),
                       QStringLiteral("点击填入"), QStringLiteral("disc-Pixel-7.local:41235")}},
        {"ipv6 address", service(std::nullopt, "fe80::1", 41235, ServiceKind::Connect),
         DiscoveredRow{QStringLiteral("fe80::1"), 41235, false, QStringLiteral("fe80::1:41235  [可连接]"),
                       QStringLiteral("点击填入"), QStringLiteral("disc-fe80::1:41235")}},
        {"empty address does not fall back to the host", service("Pixel-7.local", "", 41235, ServiceKind::Connect),
         std::nullopt},
        {"neither address nor host", service(std::nullopt, std::nullopt, 41235, ServiceKind::Pairing), std::nullopt},
        {"other kind", service("Pixel-7.local", "192.168.1.20", 41235, ServiceKind::Other), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(discovered_row(c.input), c.expected);
    }
}
