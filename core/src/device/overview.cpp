/*
 * Turns the raw outputs of getprop, /proc/meminfo, df, /proc/cpuinfo, the kernel release and the
 * CPU maximum frequency into a DeviceOverview, and formats byte counts compactly. read_overview
 * parses each output first, then fills each field from a property with a fallback. getprop_value
 * treats blank values as absent, which is what lets value_or and first_property fall through to
 * the next source. Memory and disk figures are turned from kilobytes into bytes with saturating
 * multiplication.
 */
#include "device/overview.h"

#include <cstdio>
#include <vector>

#include "base/numbers.h"
#include "base/text.h"
#include "base/unicode.h"
#include "device/meminfo_fields.h"

namespace tarvintel_core {
namespace {

std::string trimmed(std::string_view s) { return std::string(unicode::trim(s)); }

// The first present property of `names`.
std::optional<std::string> first_property(const PropertyMap& properties,
                                          std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (auto value = getprop_value(properties, name)) return value;
    return std::nullopt;
}

// The highest CPU frequency in kHz from cpuinfo_max_freq.
std::optional<uint64_t> read_max_frequency_khz(std::string_view text) {
    // The whole trimmed text must be the number; no unit is read.
    return numbers::parse_u64(unicode::trim(text));
}

// Empty parts are skipped so separators never double or dangle: {"", "8核"} joined by " " gives
// "8核", and all parts empty gives "".
std::string join_present(std::initializer_list<std::string_view> parts, std::string_view separator) {
    std::string joined;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined.append(separator);
        joined.append(part);
    }
    return joined;
}

// The chip comes from ro.product.board, else the cpuinfo Hardware line, else ro.board.platform.
// Example: board "kona", 8 processors, abi "arm64-v8a" and 2841600 kHz give "kona 8核, arm64-v8a
// 2.84GHz"; with no frequency and no abi the part after ", " is dropped.
std::string compose_cpu(const PropertyMap& properties, const CpuInfo& cpuinfo, std::optional<uint64_t> max_khz) {
    std::string chip;
    if (auto board = getprop_value(properties, "ro.product.board")) chip = *board;
    else if (!cpuinfo.hardware.empty()) chip = cpuinfo.hardware;
    else chip = getprop_value(properties, "ro.board.platform").value_or("");
    const std::string cores = cpuinfo.processors > 0 ? std::to_string(cpuinfo.processors) + "核" : "";
    const std::string abi = getprop_value(properties, "ro.product.cpu.abi").value_or("");
    std::string frequency;
    if (max_khz) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2fGHz", static_cast<double>(*max_khz) / 1'000'000.0);
        frequency = buffer;
    }
    const std::string a = join_present({unicode::trim(chip), unicode::trim(cores)}, " ");
    const std::string b = join_present({unicode::trim(abi), unicode::trim(frequency)}, " ");
    return join_present({a, b}, ", ");
}

// One decimal, a trailing ".0" cut.
std::string compact_number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    // 1.0 becomes "1" while 1.5 stays "1.5"; a value that rounds up, such as 1023.96, prints
    // "1024.0" and becomes "1024".
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

}  // namespace

DeviceOverview read_overview(const PropertyMap& properties, const OverviewOutputs& outputs, const std::string& serial) {
    const MemoryBytes memory = parse_meminfo_kb(outputs.meminfo);
    const DiskUsage disk = parse_df(outputs.df);
    DeviceOverview overview;
    overview.model = getprop_value(properties, "ro.product.model").value_or("");
    overview.android_version = getprop_value(properties, "ro.build.version.release").value_or("");
    overview.sdk = getprop_value(properties, "ro.build.version.sdk").value_or("");
    // The property wins; otherwise the trimmed kernel release output is used.
    overview.kernel = getprop_value(properties, "ro.kernel.version").value_or(trimmed(outputs.kernel_release));
    overview.gpu =
        first_property(properties, {"ro.hardware.egl", "ro.hardware.vulkan", "ro.board.platform"}).value_or("");
    // The caller's serial is used only when ro.serialno is missing or blank.
    overview.serial = getprop_value(properties, "ro.serialno").value_or(serial);
    overview.cpu =
        compose_cpu(properties, parse_cpuinfo(outputs.cpuinfo), read_max_frequency_khz(outputs.max_frequency));
    overview.mem_total = memory.total;
    // Used memory is clamped at 0 when available exceeds total, e.g. when MemTotal is missing and
    // total is 0.
    overview.mem_used = memory.total > memory.available ? memory.total - memory.available : 0;
    overview.data_used = disk.used;
    overview.data_total = disk.total;
    return overview;
}

std::string format_size_compact(uint64_t bytes) {
    constexpr uint64_t kKi = 1024, kMi = kKi * 1024, kGi = kMi * 1024;
    // 1536 bytes gives 1.5 and "1.5K"; 1048576 gives "1M"; values of a GiB and above stay in G,
    // with no larger unit.
    if (bytes < kKi) return std::to_string(bytes) + "B";
    if (bytes < kMi) return compact_number(static_cast<double>(bytes) / static_cast<double>(kKi)) + "K";
    if (bytes < kGi) return compact_number(static_cast<double>(bytes) / static_cast<double>(kMi)) + "M";
    return compact_number(static_cast<double>(bytes) / static_cast<double>(kGi)) + "G";
}

std::string format_used_total(uint64_t used, uint64_t total) {
    return format_size_compact(used) + " / " + format_size_compact(total);
}

// A line "[ro.build.version.sdk]: [34]" gives name "ro.build.version.sdk" and value "34"; an empty
// value "[]" is kept. Later lines with the same name replace earlier ones.
PropertyMap parse_getprop(std::string_view text) {
    static constexpr std::string_view kSeparator = "]: [";
    PropertyMap properties;
    for (std::string_view raw : text::split_lines(text)) {
        const std::string_view line = unicode::trim(raw);
        if (line.empty() || line.front() != '[') continue;
        const std::string_view inner = line.substr(1);
        const size_t separator = inner.find(kSeparator);
        if (separator == std::string_view::npos) continue;
        const size_t value_start = separator + kSeparator.size();
        // Requiring value_start below inner.size() keeps the value's length, inner.size() - 1 -
        // value_start, from wrapping around; the closing ']' must end the trimmed line.
        if (value_start == inner.size() || inner.back() != ']') continue;
        const std::string_view name = unicode::trim(inner.substr(0, separator));
        if (name.empty()) continue;
        properties.insert_or_assign(std::string(name),
                                    std::string(inner.substr(value_start, inner.size() - 1 - value_start)));
    }
    return properties;
}

std::optional<std::string> getprop_value(const PropertyMap& properties, std::string_view name) {
    const auto it = properties.find(name);
    if (it == properties.end()) return std::nullopt;
    const std::string_view value = unicode::trim(it->second);
    // A value of only spaces counts as absent, the same as a missing property.
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

MemoryBytes parse_meminfo_kb(std::string_view text) {
    std::optional<uint64_t> total, available, free;
    for_each_meminfo_field(text, [&](std::string_view name, uint64_t value) {
        if (name == "MemTotal") total = value;
        else if (name == "MemAvailable") available = value;
        else if (name == "MemFree") free = value;
    });
    MemoryBytes memory;
    memory.total = numbers::saturating_mul(total.value_or(0), 1024);
    // MemAvailable is preferred; only when it is absent is MemFree used, and with neither,
    // available is 0.
    memory.available = numbers::saturating_mul(available ? *available : free.value_or(0), 1024);
    return memory;
}

// Rows with fewer than four columns, header rows and rows whose second or third column is not a
// number are skipped. The first row mounted on "/data" is returned at once; otherwise the first
// usable row is used, and with none, a zero DiskUsage. Columns 1 and 2 are multiplied by 1024 as
// kilobyte counts.
DiskUsage parse_df(std::string_view text) {
    std::optional<DiskUsage> remembered;
    for (std::string_view raw : text::split_lines(text)) {
        const std::string_view line = unicode::trim(raw);
        if (line.empty()) continue;
        const std::vector<std::string_view> columns = unicode::split_white_space(line);
        if (columns.size() < 4) continue;
        if (columns[0].find("Filesystem") != std::string_view::npos || line.find("Use%") != std::string_view::npos)
            continue;
        const auto blocks = numbers::parse_u64(columns[1]);
        const auto used = numbers::parse_u64(columns[2]);
        if (!blocks || !used) continue;
        const DiskUsage usage{numbers::saturating_mul(*used, 1024), numbers::saturating_mul(*blocks, 1024)};
        if (columns.back() == "/data") return usage;
        if (!remembered) remembered = usage;
    }
    return remembered.value_or(DiskUsage{});
}

CpuInfo parse_cpuinfo(std::string_view text) {
    CpuInfo info;
    // Each "processor" line counts one core; when several "Hardware" lines appear, the last one
    // wins.
    for (std::string_view line : text::split_lines(text)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = unicode::trim(line.substr(0, colon));
        if (name == "Hardware") info.hardware = trimmed(line.substr(colon + 1));
        else if (name == "processor") ++info.processors;
    }
    return info;
}

}  // namespace tarvintel_core
