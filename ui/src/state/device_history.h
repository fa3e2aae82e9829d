#pragma once

#include <string>

// The two confirmed changes of the stored device history. Both change the
// records at once and save devices.json on the history's writer thread (a
// failure to save is reported by the state), then notify the state.
namespace tarvintel_ui {

class AppState;

// Removes every record of `serial`; a connected device stays connected and
// is listed again, as a new record, at the next refresh.
void delete_device_record(AppState& state, const std::string& serial);

// Removes every record; the listing and the active device stay.
void clear_device_history(AppState& state);

}  // namespace tarvintel_ui
