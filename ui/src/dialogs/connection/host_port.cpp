/*
 * Reads the address and port a user types into connection forms. parse_host_port handles one text
 * that may carry its own port. parse_address_fields combines it with a separate port field, and
 * carries_port decides whether the address text already named the port. The helpers parse_port and
 * parse_bracketed hold the digit and bracket rules that both paths share.
 */
#include "dialogs/connection/host_port.h"

namespace tarvintel_ui::dialogs {
namespace {

// Digits are summed by hand, so any character other than an ASCII digit (a space, a minus sign)
// rejects the text. Examples: "+80" gives 80, while "+" alone and "65536" give nullopt.
std::optional<uint16_t> parse_port(const QString& text) {
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('+'))) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    uint32_t value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c.unicode() - u'0');
        // Checked after every digit, so the value stops at 65535 and the uint32_t never overflows,
        // however long the input.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<HostPort> parse_bracketed(const QString& text, uint16_t default_port) {
    // The search starts at 1 because index 0 is the '['. "[]" finds ']' at 1, which leaves an
    // empty host and so gives nullopt.
    const qsizetype close = text.indexOf(QLatin1Char(']'), 1);
    if (close < 0) return std::nullopt;
    QString host = text.mid(1, close - 1);
    if (host.isEmpty()) return std::nullopt;
    const QString rest = text.mid(close + 1);
    // Text after ']' that does not start with ':' is ignored. For example, "[fe80::1]x" gives host
    // fe80::1 with the default port.
    if (!rest.startsWith(QLatin1Char(':'))) return HostPort{std::move(host), default_port};
    const std::optional<uint16_t> port = parse_port(rest.mid(1).trimmed());
    if (!port) return std::nullopt;
    return HostPort{std::move(host), *port};
}

// "host:port" with exactly one colon, or "[v6]:port": the text names its
// own port (valid or not).
bool carries_port(const QString& trimmed) {
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'), 1);
        return close > 0 && trimmed.mid(close + 1).startsWith(QLatin1Char(':'));
    }
    // This is the same one-colon rule parse_host_port uses, so "fe80::1", with two colons, carries
    // no port.
    return trimmed.count(QLatin1Char(':')) == 1;
}

}  // namespace

std::optional<HostPort> parse_address_fields(const QString& host_text, const QString& port_text,
                                             std::optional<uint16_t> default_port) {
    const QString host = host_text.trimmed();
    std::optional<HostPort> address = parse_host_port(host, default_port.value_or(0));
    // A failed parse, or a port named in the address text, ends the process here, and the port
    // field is then ignored. When there is no default, the 0 passed above never reaches the
    // caller: an empty port field gives nullopt and a typed one overwrites it.
    if (!address || carries_port(host)) return address;
    const QString port = port_text.trimmed();
    if (port.isEmpty()) return default_port ? address : std::nullopt;
    const std::optional<uint16_t> value = parse_port(port);
    if (!value) return std::nullopt;
    address->port = *value;
    return address;
}

std::optional<HostPort> parse_host_port(const QString& text, uint16_t default_port) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('['))) return parse_bracketed(trimmed, default_port);
    // No colon gives a plain host name. Two or more colons give a bare IPv6 address, which is kept
    // whole. Both take the default port.
    if (trimmed.count(QLatin1Char(':')) != 1) return HostPort{trimmed, default_port};

    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    QString host = trimmed.left(colon).trimmed();
    if (host.isEmpty()) return std::nullopt;
    const std::optional<uint16_t> port = parse_port(trimmed.mid(colon + 1).trimmed());
    if (!port) return std::nullopt;
    return HostPort{std::move(host), *port};
}

}  // namespace tarvintel_ui::dialogs
