#pragma once

#include <string>

namespace tarvintel_ui {
class AppState;
}
class QWidget;

// The two confirmed changes of the stored device history. Both save
// devices.json (a failure to save is reported by the state) and notify the state.
namespace tarvintel_ui::dialogs {

// Removes every record of `serial`; a connected device stays connected and
// is listed again, as a new record, at the next refresh.
void delete_device_record(AppState& state, const std::string& serial);

// Removes every record; the listing and the active device stay.
void clear_device_history(AppState& state);

}  // namespace tarvintel_ui::dialogs
