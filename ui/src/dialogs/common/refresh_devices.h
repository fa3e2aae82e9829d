#pragma once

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

}  // namespace tarvintel_ui::dialogs
