#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "base/result.h"

class QWidget;

namespace tarvintel_ui {
class AppState;
}

// The shared-state steps of the devices page's refresh and selection.
namespace tarvintel_ui::pages::devices {

using DeviceListing = tarvintel_core::Result<std::vector<tarvintel_core::AdbDeviceEntry>>;

// Merges a listing the page itself asked for and logs the outcome:
// "设备刷新完成，当前活动设备：{}", "设备刷新完成，无已连接设备" or
// "刷新设备失败：{}". Notifies.
void apply_refresh_result(AppState& state, const DeviceListing& result);

// The same merge without a log line, for the listing taken after a reconnect.
void apply_reconnect_listing(AppState& state, const DeviceListing& result);

// Selects the serial (when a record has it), writes the whole history to
// devices.json (a failed write is reported by the state)
// and notifies.
void select_and_save(AppState& state, const std::string& serial);

// The selected serial while the last listing holds it in the state
// "device"; none otherwise.
std::optional<std::string> selected_connected_device(const AppState& state);

}  // namespace tarvintel_ui::pages::devices
