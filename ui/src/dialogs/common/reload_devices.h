#pragma once

#include "state/device_refresh.h"

namespace tarvintel_ui::dialogs {

// The refresh a dialog starts (start_refresh): it writes no log line, shows
// no toast and does not save devices.json.
inline void reload_devices(AppState& state) { start_refresh(state, RefreshLog::Silent); }

}  // namespace tarvintel_ui::dialogs
