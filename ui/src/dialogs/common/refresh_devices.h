#pragma once

#include <string>
#include <vector>

#include "adb/device_list.h"
#include "base/result.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// Refreshes the device list of `state` in the background and returns at
// once: marks the state refreshing (announced through refreshing_changed),
// lists the devices through adb and merges the result (or stores the error
// text), which it announces with one notify. Writes no log line, shows no toast
// and does not save devices.json. A result arriving after `state` is gone is
// dropped.
void refresh_devices(AppState& state);

// The two halves, for callers that run the listing themselves.
void mark_refreshing(AppState& state);
void apply_refresh_result(AppState& state,
                          const tarvintel_core::Result<std::vector<tarvintel_core::AdbDeviceEntry>>& result);

}  // namespace tarvintel_ui::dialogs
