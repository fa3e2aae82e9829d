#include "dialogs/connection/connected_history.h"

#include <optional>

#include "dialogs/common/refresh_devices.h"
#include "state/app_state.h"
#include "state/device_merge.h"
#include "store/app_log.h"
#include "store/device_store.h"

namespace tarvintel_ui::dialogs {

void remember_connected(AppState& state, const std::string& address) {
    stamp_connected(state.devices, address, std::nullopt, unix_now());
    sort_devices(state.devices);
    if (auto saved = tarvintel_core::save_devices(state.data_dir, state.devices); !saved) {
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "保存设备历史失败：" + saved.error().fmt());
    }
    state.notify();
    refresh_devices(state);
}

}  // namespace tarvintel_ui::dialogs
