#include "state/device_history.h"

#include "state/app_state.h"
#include "store/device_store.h"

namespace tarvintel_ui {
namespace {

void save_and_notify(AppState& state) {
    // The record change stands even when the file cannot be written.
    state.save_history();
    state.notify();
}

}  // namespace

void delete_device_record(AppState& state, const std::string& serial) {
    state.remove_device(serial);
    save_and_notify(state);
}

void clear_device_history(AppState& state) {
    state.devices.clear();
    save_and_notify(state);
}

}  // namespace tarvintel_ui
