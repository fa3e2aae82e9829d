#pragma once

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// Lists the devices of `state` again in the background and returns at
// once: marks the state refreshing (announced through refreshing_changed),
// lists the devices through adb and merges the result (or stores the error
// text), which it announces with one notify. Writes no log line, shows no toast
// and does not save devices.json. A result arriving after `state` is gone is
// dropped.
void reload_devices(AppState& state);

}  // namespace tarvintel_ui::dialogs
