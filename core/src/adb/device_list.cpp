#include "adb/device_list.h"

#include <charconv>

#include "process/runner.h"
#include "base/text.h"

namespace tarvintel_core {
namespace {

// "no host in" and "unknown host" are how adb rejects an address it cannot
// read, still with exit code 0.
constexpr std::string_view kFailureWords[] = {"failed", "cannot", "unable", "refused", "no host in", "unknown host"};
// Windows socket error numbers for a refused and a timed-out connection.
constexpr std::string_view kFailureCodes[] = {"10061", "10060"};

std::optional<uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

bool is_address_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == ':' ||
           c == '_' || c == '-';
}

// The code occurs as a word of its own, not inside an address such as
// "192.168.1.5:10061".
bool contains_code_word(std::string_view text, std::string_view code) {
    for (size_t at = text.find(code); at != std::string_view::npos; at = text.find(code, at + 1)) {
        const bool free_before = at == 0 || !is_address_char(text[at - 1]);
        const size_t end = at + code.size();
        const bool free_after = end == text.size() || !is_address_char(text[end]);
        if (free_before && free_after) return true;
    }
    return false;
}

}  // namespace

DeviceState DeviceState::from_word(std::string_view word) {
    DeviceState state;
    state.word = std::string(word);
    if (word == "device") state.kind = Kind::Device;
    else if (word == "unauthorized") state.kind = Kind::Unauthorized;
    else if (word == "offline") state.kind = Kind::Offline;
    else if (word == "bootloader") state.kind = Kind::Bootloader;
    else state.kind = Kind::Other;
    return state;
}

std::optional<AdbDeviceEntry> parse_device_line(std::string_view line) {
    const auto words = text::split_whitespace(line);
    if (words.size() < 2) return std::nullopt;
    AdbDeviceEntry entry;
    entry.serial = std::string(words[0]);
    entry.state = DeviceState::from_word(words[1]);
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const size_t colon = word.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = word.substr(0, colon);
        const std::string_view value = word.substr(colon + 1);
        if (key == "model") {
            std::string model(value);
            for (char& c : model)
                if (c == '_') c = ' ';
            entry.model = std::move(model);
        } else if (key == "product") {
            entry.product = std::string(value);
        } else if (key == "device") {
            entry.device = std::string(value);
        } else if (key == "transport_id") {
            entry.transport_id = parse_u32(value);
        }
    }
    entry.is_tcp = entry.serial.find(':') != std::string::npos;
    return entry;
}

std::vector<AdbDeviceEntry> parse_device_list(std::string_view text) {
    std::vector<AdbDeviceEntry> entries;
    bool after_header = false;
    for (std::string_view line : text::split_lines(text)) {
        if (!after_header) {
            std::string_view start = line;
            while (!start.empty() && (start.front() == ' ' || start.front() == '\t' || start.front() == '\r'))
                start.remove_prefix(1);
            after_header = text::starts_with(start, "List of devices");
            continue;
        }
        const std::string_view trimmed = text::trim_ascii(line);
        if (trimmed.empty()) continue;
        if (auto entry = parse_device_line(trimmed)) entries.push_back(std::move(*entry));
    }
    return entries;
}

namespace {

bool is_port(std::string_view port) {
    if (port.empty()) return false;
    uint64_t value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 65535) return false;
    }
    return value >= 1;
}

}  // namespace

bool is_tcp_serial(std::string_view serial) {
    if (serial.starts_with('[')) {
        const size_t close = serial.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view rest = serial.substr(close + 1);
        return rest.starts_with(':') && is_port(rest.substr(1));
    }
    const size_t colon = serial.find(':');
    if (colon == std::string_view::npos || serial.find(':', colon + 1) != std::string_view::npos) return false;
    return colon > 0 && is_port(serial.substr(colon + 1));
}

bool contains_failure_word(std::string_view text) {
    const std::string lower = text::ascii_lower(text);
    for (auto word : kFailureWords)
        if (lower.find(word) != std::string::npos) return true;
    for (auto code : kFailureCodes)
        if (contains_code_word(lower, code)) return true;
    return false;
}

bool AdbOutput::succeeded() const {
    return exit_code == 0 && !contains_failure_word(out) && !contains_failure_word(err);
}

std::string AdbOutput::combined_text() const {
    const std::string_view o = text::trim_ascii(out);
    const std::string_view e = text::trim_ascii(err);
    if (!o.empty() && !e.empty()) return std::string(o) + "\n" + std::string(e);
    if (!o.empty()) return std::string(o);
    return std::string(e);
}

}  // namespace tarvintel_core
