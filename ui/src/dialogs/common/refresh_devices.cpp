/*
 * Runs an adb device listing as a background job between two state updates. mark_refreshing flags
 * the state and announces it before the job starts. apply_refresh_result then clears the flag and
 * either merges the scan and stamps the time or keeps the error text, and ends with one notify.
 */
#include "dialogs/common/refresh_devices.h"

#include <chrono>

#include "adb/server.h"
#include "state/app_state.h"
#include "state/run_job.h"

namespace tarvintel_ui::dialogs {

using DeviceListing = tarvintel_core::Result<std::vector<tarvintel_core::AdbDeviceEntry>>;

void mark_refreshing(AppState& state) {
    state.refreshing = true;
    state.refresh_error.reset();
    state.notify_refreshing();
}

void apply_refresh_result(AppState& state, const DeviceListing& result) {
    state.refreshing = false;
    if (result.ok()) {
        state.apply_device_scan(result.value());
        state.refresh_error.reset();
        state.last_refresh = std::chrono::system_clock::now();
    } else {
        // On failure the device list and last_refresh stay as they were; only the error text
        // changes.
        state.refresh_error = result.error().fmt();
    }
    state.notify();
}

void refresh_devices(AppState& state) {
    mark_refreshing(state);
    // The job receives a std::string copy of the path, so the worker reads no AppState field.
    const std::string adb_path = state.adb_path.string();
    run_job(
        &state, [adb_path] { return tarvintel_core::adb_devices(adb_path); },
        [&state](DeviceListing result) { apply_refresh_result(state, result); });
}

}  // namespace tarvintel_ui::dialogs
