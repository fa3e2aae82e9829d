#include "dialogs/connection/connected_history.h"

#include <optional>

#include "dialogs/common/reload_devices.h"
#include "state/app_state.h"
#include "state/device_merge.h"

namespace tarvintel_ui::dialogs {

void remember_connected(AppState& state, const std::string& address) {
    stamp_connected(state.devices, address, std::nullopt, unix_now());
    sort_devices(state.devices);
    state.save_history(HistorySaveFailure::Logged);
    state.notify();
    reload_devices(state);
}

}  // namespace tarvintel_ui::dialogs
