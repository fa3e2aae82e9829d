#include "pages/devices/list_steps.h"

#include <chrono>

#include "store/app_log.h"
#include "state/app_state.h"
#include "store/device_store.h"
#include "dialogs/common/refresh_devices.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::LogLevel;

void apply_refresh_result(AppState& state, const DeviceListing& result) {
    state.refreshing = false;
    if (result.ok()) {
        state.apply_device_scan(result.value());
        state.refresh_error.reset();
        state.last_refresh = std::chrono::system_clock::now();
        if (state.active_serial.has_value()) {
            tarvintel_core::app_log(LogLevel::Info, "设备刷新完成，当前活动设备：" + *state.active_serial);
        } else {
            tarvintel_core::app_log(LogLevel::Info, "设备刷新完成，无已连接设备");
        }
    } else {
        state.refresh_error = result.error().fmt();
        tarvintel_core::app_log(LogLevel::Error, "刷新设备失败：" + *state.refresh_error);
    }
    state.notify();
}

void apply_reconnect_listing(AppState& state, const DeviceListing& result) {
    dialogs::apply_refresh_result(state, result);
}

void select_and_save(AppState& state, const std::string& serial) {
    state.select_device(serial);
    state.save_history();
    state.notify();
}

std::optional<std::string> selected_connected_device(const AppState& state) {
    if (!state.active_serial.has_value()) return std::nullopt;
    for (const tarvintel_core::AdbDeviceEntry& entry : state.connected) {
        if (entry.serial == *state.active_serial && entry.state.is_connected()) return state.active_serial;
    }
    return std::nullopt;
}

}  // namespace tarvintel_ui::pages::devices
