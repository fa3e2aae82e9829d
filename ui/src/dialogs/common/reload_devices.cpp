/*
 * Starts the same background adb listing as refresh_devices, marking the state refreshing first.
 * The result goes to the three-argument apply_refresh_result with RefreshLog::Silent.
 */
#include "dialogs/common/reload_devices.h"

#include "adb/server.h"
#include "state/app_state.h"
#include "state/device_refresh.h"
#include "state/run_job.h"

namespace tarvintel_ui::dialogs {

void reload_devices(AppState& state) {
    mark_refreshing(state);
    const std::string adb_path = state.adb_path.string();
    run_job(
        &state, [adb_path] { return tarvintel_core::adb_devices(adb_path); },
        [&state](DeviceListing result) { apply_refresh_result(state, result, RefreshLog::Silent); });
}

}  // namespace tarvintel_ui::dialogs
