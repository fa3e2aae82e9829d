#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "base/result.h"

class QWidget;

namespace tarvintel_ui {
class AppState;
}

// The shared-state steps of the devices page's refresh and selection.
namespace tarvintel_ui::pages::devices {

// Selects the serial (when a record has it), writes the whole history to
// devices.json (a failed write is reported by the state)
// and notifies.
void select_and_save(AppState& state, const std::string& serial);

// The selected serial while the last listing holds it in the state
// "device"; none otherwise.
std::optional<std::string> selected_connected_device(const AppState& state);

}  // namespace tarvintel_ui::pages::devices
