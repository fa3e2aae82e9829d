// One libFuzzer target per reader of device output; the reader is chosen at
// build time by TARVINTEL_FUZZ_READER. Besides crashes and sanitizer
// reports, a few invariants every result must keep are checked.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/apps.h"
#include "device/files.h"
#include "device/overview.h"
#include "device/perf.h"
#include "device/processes.h"

using namespace tarvintel_core;

namespace {

constexpr std::string_view kReader = TARVINTEL_FUZZ_READER;

void require(bool condition) {
    if (!condition) std::abort();
}

void fuzz_ls(std::string_view text) {
    auto entries = files::parse_ls_output(text);
    const size_t count = entries.size();
    for (const auto& e : entries) require(!e.name.empty() && e.permissions.size() >= 10);
    files::sort_entries(entries);
    require(entries.size() == count);
    for (size_t i = 1; i < entries.size(); ++i) require(entries[i - 1].is_dir >= entries[i].is_dir);
}

void fuzz_ps(std::string_view text) {
    auto entries = processes::parse_ps_output(text);
    for (const auto& e : entries) require(!e.name.empty());
    for (auto key : {processes::ProcessSortKey::Pid, processes::ProcessSortKey::Name, processes::ProcessSortKey::Rss,
                     processes::ProcessSortKey::Cpu})
        processes::sort_processes(entries, key);
    const auto newline = text.find('\n');
    const auto filter = text.substr(0, newline == std::string_view::npos ? 0 : std::min<size_t>(newline, 8));
    require(processes::filter_processes(entries, filter).size() <= entries.size());
    processes::column_kind(text.substr(0, 16));
}

void fuzz_battery(std::string_view text) {
    if (auto level = parse_battery_level(text)) require(*level <= 100);
}

void fuzz_cpu_times(std::string_view text) {
    const CpuTimes times = parse_cpu_times(text);
    require(times.idle <= times.total);
    const float percent = cpu_usage_percent({}, times);
    require(percent >= 0.0f && percent <= 100.0f);
}

void fuzz_dumpsys(std::string_view text) {
    const auto details = apps::parse_dumpsys_package(text);
    if (details.version_name) require(!details.version_name->empty());
}

void fuzz_runtime_permissions(std::string_view text) {
    for (const auto& p : apps::parse_runtime_permissions(text)) {
        require(!p.name.empty() && p.runtime);
        apps::permission_label(p.name);
    }
}

void fuzz_getprop(std::string_view text) {
    const PropertyMap properties = parse_getprop(text);
    for (const auto& [name, value] : properties) {
        require(!name.empty());
        getprop_value(properties, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (kReader == "ls") fuzz_ls(text);
    else if (kReader == "ps") fuzz_ps(text);
    else if (kReader == "meminfo") processes::parse_meminfo(text), parse_meminfo_kb(text);
    else if (kReader == "proc_stat") fuzz_cpu_times(text);
    else if (kReader == "battery") fuzz_battery(text);
    else if (kReader == "getprop") fuzz_getprop(text);
    else if (kReader == "df") parse_df(text);
    else if (kReader == "cpuinfo") parse_cpuinfo(text);
    else if (kReader == "package_list") apps::parse_package_list(text);
    else if (kReader == "dumpsys_package") fuzz_dumpsys(text);
    else if (kReader == "runtime_permissions") fuzz_runtime_permissions(text);
    return 0;
}
