#pragma once

#include <string>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// A connect from the connect or pairing dialog went through: the address
// enters the history as a network device connected now, devices.json is
// written on the history's writer thread (a failure only logged), observers are notified and the device
// list is refreshed.
void remember_connected(AppState& state, const std::string& address);

}  // namespace tarvintel_ui::dialogs
