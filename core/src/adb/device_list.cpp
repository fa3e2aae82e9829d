/*
 * Parses adb's device listing into entries and tests whether a serial names a network address.
 * parse_device_list skips everything up to a "List of devices" header, then hands each non-blank
 * line to parse_device_line. That function takes the serial and the state word, then reads
 * key:value words for model, product, device and transport_id. DeviceState keeps the raw word
 * beside its kind.
 */
#include "adb/device_list.h"

#include "base/numbers.h"
#include "base/text.h"

namespace tarvintel_core {

// Any unknown word becomes Other, with the word kept so it can still be shown.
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
    // A line with fewer than two words (no state) is dropped.
    if (words.size() < 2) return std::nullopt;
    AdbDeviceEntry entry;
    entry.serial = std::string(words[0]);
    entry.state = DeviceState::from_word(words[1]);
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const size_t colon = word.find(':');
        // Words without a colon are skipped; the split is at the first colon, so a value may
        // itself hold colons.
        if (colon == std::string_view::npos) continue;
        const std::string_view key = word.substr(0, colon);
        const std::string_view value = word.substr(colon + 1);
        if (key == "model") {
            std::string model(value);
            // Underscores in the model become spaces: "a_b" is kept as "a b".
            for (char& c : model)
                if (c == '_') c = ' ';
            entry.model = std::move(model);
        } else if (key == "product") {
            entry.product = std::string(value);
        } else if (key == "device") {
            entry.device = std::string(value);
        } else if (key == "transport_id") {
            entry.transport_id = numbers::parse_u32(value);
        }
    }
    // is_tcp is set by any colon in the serial, a looser test than is_tcp_serial.
    entry.is_tcp = entry.serial.find(':') != std::string::npos;
    return entry;
}

std::vector<AdbDeviceEntry> parse_device_list(std::string_view text) {
    std::vector<AdbDeviceEntry> entries;
    bool after_header = false;
    for (std::string_view line : text::split_lines(text)) {
        // The header may follow leading spaces, tabs or CRs; every line up to it is dropped, so
        // text without the header gives no entries.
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

// Accepts only decimal 1 to 65535, returning as soon as the value passes 65535 so a long run of
// digits cannot overflow.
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
        // "[]:5555" fails because close is 1; the bracketed form needs ":PORT" right after ']'.
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view rest = serial.substr(close + 1);
        return rest.starts_with(':') && is_port(rest.substr(1));
    }
    const size_t colon = serial.find(':');
    if (colon == std::string_view::npos || serial.find(':', colon + 1) != std::string_view::npos) return false;
    return colon > 0 && is_port(serial.substr(colon + 1));
}

}  // namespace tarvintel_core
