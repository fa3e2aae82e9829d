#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adb/connect_commands.h"
#include "adb/device_list.h"
#include "base/result.h"
#include "state/device_merge.h"

namespace tarvintel_ui {
class AppState;
}

// Connecting what the discover dialog found and remembering it.
namespace tarvintel_ui::dialogs::discover {

// An address handed to adb after "connect" (host and port joined by a
// colon) and the name the device is remembered under.
struct ConnectTarget {
    std::string address;
    std::string label;

    bool operator==(const ConnectTarget&) const = default;
};

// How a tab asks the dialog to connect: one row's target, or every target
// of a list (`all`, its "全部连接").
using ConnectRequest = std::function<void(std::vector<ConnectTarget> targets, bool all)>;

using tarvintel_core::DeviceListing;

// The outcome of one connect run, in input order.
struct ConnectReport {
    std::vector<ConnectTarget> connected;
    std::vector<std::pair<std::string, std::string>> failed;  // address, message
    DeviceListing listing;
    // One per connected target: "已连接 ADDRESS", with the listed state when
    // the device is not ready.
    std::vector<std::string> connected_texts;
};

// Blocking: adb "connect" for each target in turn, then one device listing.
// A target counts as connected only when adb accepted it and the listing
// lists its address (in any state); the rest fail with adb's text.
ConnectReport connect_job(const std::string& adb_path, const std::vector<ConnectTarget>& targets);

// Remembers each connected target in the history (named by its label when
// that is not blank) through remember_discovered, with the listing of the run.
void record_connected_devices(AppState& state, const std::vector<ConnectTarget>& connected,
                              const DeviceListing& listing, int64_t now);

using tarvintel_ui::unix_now;

// The dialog's status line after a run; none when a single connect neither
// connected nor failed.
std::optional<std::string> connect_status(const ConnectReport& report, bool all);

}  // namespace tarvintel_ui::dialogs::discover
