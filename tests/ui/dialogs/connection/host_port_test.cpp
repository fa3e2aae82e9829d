/*
 * Table tests for parsing a typed device address into host and port, for combining an address
 * field with a separate port field, and for trimming an optional name and group pair. Each row is
 * traced by its input, so a failure names its case.
 */
#include <gtest/gtest.h>

#include "dialogs/connection/host_port.h"
#include "dialogs/connection/trim_optional_pair.h"

using tarvintel_ui::dialogs::HostPort;
using tarvintel_ui::dialogs::parse_address_fields;
using tarvintel_ui::dialogs::parse_host_port;
using tarvintel_ui::dialogs::trim_optional_pair;

TEST(ParseHostPort, Table) {
    struct Case {
        const char* text;
        std::optional<HostPort> expected;
    };
    const auto hp = [](const char* host, uint16_t port) { return HostPort{QString::fromUtf8(host), port}; };
    // Spaces around the host and port are trimmed. No colon, or more than one colon outside
    // brackets, means the whole text is the host with the default port, as with "a:b:c" giving
    // port 5555. A port must be ASCII digits with an optional leading plus, within 0 to 65535. A
    // bracketed host is taken as written, and text after the bracket that does not start with a
    // colon is ignored.
    const Case cases[] = {
        {"192.168.1.5", hp("192.168.1.5", 5555)},
        {"  192.168.1.5 :  5556 ", hp("192.168.1.5", 5556)},
        {"\t10.0.0.2:0\n", hp("10.0.0.2", 0)},
        {"host:+80", hp("host", 80)},
        {"host:65535", hp("host", 65535)},
        {"host:", std::nullopt},
        {":5555", std::nullopt},
        {"  :5555", std::nullopt},
        {"host:abc", std::nullopt},
        {"host:-1", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:99999999999999999999", std::nullopt},
        {"host:+", std::nullopt},
        {"host:+-1", std::nullopt},
        {"host:5 5", std::nullopt},
        {"host:٥", std::nullopt},  // an Arabic-Indic digit is not a port digit
        {"fe80::1", hp("fe80::1", 5555)},
        {"a:b:c", hp("a:b:c", 5555)},
        {"[fe80::1]:5555", hp("fe80::1", 5555)},
        {"[fe80::1]: 37000 ", hp("fe80::1", 37000)},
        {"[fe80::1]", hp("fe80::1", 5555)},
        {"[fe80::1]x", hp("fe80::1", 5555)},
        {"[ fe80::1 ]", hp(" fe80::1 ", 5555)},  // the bracketed host is taken unchanged
        {"[]:5555", std::nullopt},
        {"[fe80::1", std::nullopt},
        {"[fe80::1]:", std::nullopt},
        {"[fe80::1]:x", std::nullopt},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_host_port(QString::fromUtf8(c.text), 5555), c.expected);
    }
}

// The default port is whatever the caller passes, 37201 here.
TEST(ParseHostPort, UsesTheCallersDefaultPort) {
    EXPECT_EQ(parse_host_port(QStringLiteral("192.168.1.9"), 37201), (HostPort{QStringLiteral("192.168.1.9"), 37201}));
}

TEST(ParseAddressFields, APortInTheAddressWinsOverThePortField) {
    struct Case {
        const char* host;
        const char* port;
        std::optional<HostPort> expected;
    };
    const auto hp = [](const char* host, uint16_t port) { return HostPort{QString::fromUtf8(host), port}; };
    // A port written in the address always wins. Otherwise the port field is used: a blank field
    // means the default, and an unparsable one gives no result. A bad port inside the address is
    // an error even when the field is valid.
    const Case cases[] = {
        {"127.0.0.1:16102", "5555", hp("127.0.0.1", 16102)},
        {"192.168.1.5", "5556", hp("192.168.1.5", 5556)},
        {"192.168.1.5", "  ", hp("192.168.1.5", 5555)},
        {"192.168.1.5", "x", std::nullopt},
        {"host:abc", "5555", std::nullopt},  // a bad port in the address is not replaced
        {"fe80::1", "5555", hp("fe80::1", 5555)},
        {"fe80::1", "37000", hp("fe80::1", 37000)},
        {"[fe80::1]:37000", "5555", hp("fe80::1", 37000)},
        {"[fe80::1]", "37001", hp("fe80::1", 37001)},
        {"", "5555", std::nullopt},
    };
    // With no default, an address without a port plus an empty port field gives nothing, while a
    // port inside the address still works.
    EXPECT_EQ(parse_address_fields(QStringLiteral("10.0.0.2"), QString(), std::nullopt), std::nullopt);
    EXPECT_EQ(parse_address_fields(QStringLiteral("10.0.0.2:38000"), QString(), std::nullopt), hp("10.0.0.2", 38000));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.port);
        EXPECT_EQ(parse_address_fields(QString::fromUtf8(c.host), QString::fromUtf8(c.port), 5555), c.expected);
    }
}

TEST(TrimOptionalPair, BlanksBecomeNoneAndTextIsTrimmed) {
    // Blank text becomes no value, and any other text is trimmed.
    const auto [name, group] = trim_optional_pair(QStringLiteral("   "), QStringLiteral("客厅 "));
    EXPECT_EQ(name, std::nullopt);
    EXPECT_EQ(group, std::optional<std::string>("客厅"));

    // A null QString counts as blank too, and the ideographic space U+3000 is trimmed like ASCII
    // whitespace.
    const auto [empty, inner] = trim_optional_pair(QString(), QStringLiteral("\u3000Living room\t"));
    EXPECT_EQ(empty, std::nullopt);
    EXPECT_EQ(inner, std::optional<std::string>("Living room"));
}
