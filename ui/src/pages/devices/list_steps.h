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

// What the devices page reads of the shared state.
namespace tarvintel_ui::pages::devices {

// The selected serial while the last listing holds it in the state
// "device"; none otherwise.
std::optional<std::string> selected_connected_device(const AppState& state);

}  // namespace tarvintel_ui::pages::devices
