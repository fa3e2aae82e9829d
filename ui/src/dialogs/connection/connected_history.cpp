/*
 * Records a connect that went through: stamps the address as connected now, re-sorts the devices,
 * saves the history with failures only logged, notifies observers and starts a silent refresh.
 */
#include "dialogs/connection/connected_history.h"

#include <optional>

#include "state/app_state.h"
#include "state/device_merge.h"
#include "state/device_refresh.h"

namespace tarvintel_ui::dialogs {

void remember_connected(AppState& state, const std::string& address) {
    stamp_connected(state.devices, address, std::nullopt, unix_now());
    sort_devices(state.devices);
    state.save_history(HistorySaveFailure::Logged);
    state.notify();
    start_refresh(state, RefreshLog::Silent);
}

}  // namespace tarvintel_ui::dialogs
