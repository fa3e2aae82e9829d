#include "state/device_refresh.h"

#include <chrono>

#include "adb/server.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "store/app_log.h"

namespace tarvintel_ui {

using tarvintel_core::LogLevel;

namespace {

void log_outcome(const AppState& state) {
    if (state.refresh_error.has_value()) {
        tarvintel_core::app_log(LogLevel::Error, "刷新设备失败：" + *state.refresh_error);
    } else if (state.active_serial.has_value()) {
        tarvintel_core::app_log(LogLevel::Info, "设备刷新完成，当前活动设备：" + *state.active_serial);
    } else {
        tarvintel_core::app_log(LogLevel::Info, "设备刷新完成，无已连接设备");
    }
}

}  // namespace

void mark_refreshing(AppState& state) {
    state.refreshing = true;
    state.refresh_error.reset();
    state.notify_refreshing();
}

void apply_refresh_result(AppState& state, const DeviceListing& result, RefreshLog log) {
    state.refreshing = false;
    if (result.ok()) {
        state.apply_device_scan(result.value());
        state.refresh_error.reset();
        state.last_refresh = std::chrono::system_clock::now();
    } else {
        state.refresh_error = result.error().fmt();
    }
    if (log == RefreshLog::Logged) log_outcome(state);
    state.notify();
}

void apply_listing_taken_now(AppState& state, const DeviceListing& result, RefreshLog log) {
    ++state.refresh_asked;
    apply_refresh_result(state, result, log);
}

void start_refresh(AppState& state, RefreshLog log) {
    mark_refreshing(state);
    const uint64_t refresh = ++state.refresh_asked;
    run_job(
        &state, [adb_path = state.adb_path.string()] { return tarvintel_core::adb_devices(adb_path); },
        [&state, log, refresh](DeviceListing result) {
            // A refresh asked before another one holds an older listing: landing
            // after the newer one it would bring back, say, a device just
            // unplugged. Its error is as old, and the newer refresh still runs.
            if (refresh != state.refresh_asked) return;
            apply_refresh_result(state, result, log);
        });
}

}  // namespace tarvintel_ui
