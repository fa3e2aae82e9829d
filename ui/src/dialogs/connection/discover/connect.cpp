/*
 * Runs adb connect for a batch of targets and turns the outcome into a report, history entries and
 * a status line. connect_job does the blocking adb work. record_connected_devices and
 * connect_status then read the ConnectReport it returns, so both must run after it.
 */
#include "dialogs/connection/discover/connect.h"

#include <optional>
#include <string>
#include <utility>

#include "adb/connect_commands.h"
#include "adb/server.h"
#include "base/text.h"
#include "state/device_history.h"

namespace tarvintel_ui::dialogs::discover {

ConnectReport connect_job(const std::string& adb_path, const std::vector<ConnectTarget>& targets) {
    std::vector<tarvintel_core::Result<tarvintel_core::AdbOutput>> runs;
    runs.reserve(targets.size());
    // Every connect runs before the one listing, so each target is judged against the device list
    // as it stands after the last connect. runs[i] belongs to targets[i] by index.
    for (const ConnectTarget& target : targets) runs.push_back(tarvintel_core::adb_connect(adb_path, target.address));
    DeviceListing listing = tarvintel_core::adb_devices(adb_path);

    // Each address counts only when adb accepted it and the listing after
    // the last connect lists it.
    std::vector<ConnectTarget> connected;
    std::vector<std::pair<std::string, std::string>> failed;
    std::vector<std::string> texts;
    for (size_t i = 0; i < targets.size(); ++i) {
        // The result of confirm_connect sorts the target: a value goes to connected with its text,
        // an error goes to failed with the failure text made from that error.
        auto judged = tarvintel_core::confirm_connect(targets[i].address, runs[i], listing);
        if (judged) {
            connected.push_back(targets[i]);
            texts.push_back(tarvintel_core::connected_text(*judged));
        } else {
            failed.emplace_back(targets[i].address, tarvintel_core::connect_failure_text(judged.error()));
        }
    }
    // The values are listed in ConnectReport's field order: connected, failed, listing, texts.
    return {std::move(connected), std::move(failed), std::move(listing), std::move(texts)};
}

void record_connected_devices(AppState& state, const std::vector<ConnectTarget>& connected,
                              const DeviceListing& listing, int64_t now) {
    std::vector<DiscoveredConnection> addresses;
    addresses.reserve(connected.size());
    for (const ConnectTarget& target : connected) {
        std::optional<std::string> name;
        // A label that is empty or only ASCII whitespace becomes no name. A non-blank label is
        // stored as given, without trimming.
        if (!tarvintel_core::text::trim_ascii(target.label).empty()) name = target.label;
        addresses.push_back({target.address, std::move(name)});
    }
    remember_discovered(state, addresses, listing, now);
}

// Example: "全部连接" with 3 targets of which 2 connected gives "成功 2 台 / 失败 1 台". A single request
// shows the connected text when exactly one target connected, else the first failure, else none.
std::optional<std::string> connect_status(const ConnectReport& report, bool all) {
    if (all) {
        return "全部连接完成：成功 " + std::to_string(report.connected.size()) + " 台 / 失败 " +
               std::to_string(report.failed.size()) + " 台";
    }
    if (report.connected.size() == 1) {
        // Falls back to the bare address when there is no connected text.
        if (!report.connected_texts.empty()) return report.connected_texts.front();
        return "已连接 " + report.connected.front().address;
    }
    if (!report.failed.empty()) {
        return "连接 " + report.failed.front().first + " 失败：" + report.failed.front().second;
    }
    return std::nullopt;
}

}  // namespace tarvintel_ui::dialogs::discover
