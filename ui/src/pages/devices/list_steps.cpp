/*
 * Answers which serial the page may act on: the active serial, but only while the latest adb
 * listing has an entry for it whose state counts as connected.
 */
#include "pages/devices/list_steps.h"

#include <chrono>

#include "state/app_state.h"
#include "store/app_log.h"
#include "store/device_store.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::LogLevel;

std::optional<std::string> selected_connected_device(const AppState& state) {
    if (!state.active_serial.has_value()) return std::nullopt;
    for (const tarvintel_core::AdbDeviceEntry& entry : state.connected) {
        if (entry.serial == *state.active_serial && entry.state.is_connected()) return state.active_serial;
    }
    return std::nullopt;
}

}  // namespace tarvintel_ui::pages::devices
