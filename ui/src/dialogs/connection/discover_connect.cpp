/*
 * Connects discovered addresses through adb and records them in the device history. connect_job
 * tries each target in turn, sorting the targets into connected and failed, then takes one device
 * listing. record_connected_devices stamps the connected targets into AppState, applies the
 * listing, saves and notifies. connect_status turns the report into one status line.
 */
#include "dialogs/connection/discover_connect.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "adb/server.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "state/device_merge.h"
#include "store/device_store.h"
#include "base/text.h"

namespace tarvintel_ui::dialogs::discover {

using tarvintel_core::ConnectionKind;
using tarvintel_core::Device;

namespace {

constexpr std::string_view kAlreadyConnected = "already connected";

// Empty when the connect counts as done, else the failure's message.
std::optional<std::string> connect_failure(const std::string& adb_path, const std::string& address) {
    // A call that cannot run yields its error text. Exit code 0 is success.
    auto result = tarvintel_core::adb_connect(adb_path, address);
    if (!result) return result.error().fmt();
    if (result->exit_code == 0) return std::nullopt;
    // Output reporting the address as already connected counts as success even with a nonzero
    // exit, in any letter case and from stdout or stderr. Otherwise the trimmed output is the
    // failure message.
    const std::string joined = result->out + result->err;
    if (tarvintel_core::text::ascii_lower(joined).find(kAlreadyConnected) != std::string::npos) return std::nullopt;
    return std::string(tarvintel_core::text::trim_ascii(joined));
}

// A target matches the history entry whose serial equals its address. With no match, a new TCP
// entry is appended. A blank or whitespace-only label leaves the existing name untouched.
void stamp(std::vector<Device>& devices, const ConnectTarget& target, int64_t now) {
    std::optional<std::string> name;
    if (!tarvintel_core::text::trim_ascii(target.label).empty()) name = target.label;
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const Device& device) { return device.serial == target.address; });
    if (found == devices.end()) {
        Device added;
        added.serial = target.address;
        added.connection = ConnectionKind::Tcp;
        devices.push_back(std::move(added));
        found = std::prev(devices.end());
    }
    if (name) found->name = name;
    found->connection = ConnectionKind::Tcp;
    found->last_connected = now;
}

}  // namespace

ConnectReport connect_job(const std::string& adb_path, const std::vector<ConnectTarget>& targets) {
    std::vector<ConnectTarget> connected;
    std::vector<std::pair<std::string, std::string>> failed;
    for (const ConnectTarget& target : targets) {
        if (auto failure = connect_failure(adb_path, target.address)) {
            failed.emplace_back(target.address, std::move(*failure));
        } else {
            connected.push_back(target);
        }
    }
    // The listing is taken once, after all attempts, even when every connect failed.
    return {std::move(connected), std::move(failed), tarvintel_core::adb_devices(adb_path)};
}

void record_connected_devices(AppState& state, const std::vector<ConnectTarget>& connected,
                              const DeviceListing& listing, int64_t now) {
    for (const ConnectTarget& target : connected) stamp(state.devices, target, now);
    // The history stays in display order even when the listing failed.
    sort_devices(state.devices);
    // A good listing is applied and clears an earlier refresh error. A failed one only records its
    // message; the stamped history is still saved.
    if (listing) {
        state.apply_device_scan(listing.value());
        state.refresh_error.reset();
    } else {
        state.refresh_error = listing.error().fmt();
    }
    state.wait_for_saves();  // lands after any history write still waiting
    if (auto saved = tarvintel_core::save_devices(state.data_dir, state.devices); !saved) {
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "保存设备历史失败：" + saved.error().fmt());
    }
    state.notify();
}

int64_t unix_now() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A clock set before the epoch yields 0 rather than a negative time.
    return std::max<int64_t>(seconds, 0);
}

// With all, a summary is always returned. Otherwise exactly one success names its address, or else
// the first failure is reported. Two successes and no failure, or an empty report, give no status.
std::optional<std::string> connect_status(const ConnectReport& report, bool all) {
    if (all) {
        return "全部连接完成：成功 " + std::to_string(report.connected.size()) + " 台 / 失败 " +
               std::to_string(report.failed.size()) + " 台";
    }
    if (report.connected.size() == 1) return "已连接 " + report.connected.front().address;
    if (!report.failed.empty()) {
        return "连接 " + report.failed.front().first + " 失败：" + report.failed.front().second;
    }
    return std::nullopt;
}

}  // namespace tarvintel_ui::dialogs::discover
