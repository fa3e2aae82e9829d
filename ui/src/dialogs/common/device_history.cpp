/*
 * Each change edits the in-memory device list, writes the whole list to devices.json in the data
 * directory, and then notifies the state. A failed write is reported through report_save_error,
 * and the change in memory stays.
 */
#include "dialogs/common/device_history.h"

#include "components/save_error.h"
#include "state/app_state.h"
#include "store/device_store.h"

namespace tarvintel_ui::dialogs {
namespace {

void save_and_notify(const QWidget* from, AppState& state) {
    components::report_save_error(from, QStringLiteral("设备历史"),
                                  tarvintel_core::save_devices(state.data_dir, state.devices));
    // notify runs after a failed save too, so views show the change that stands for this run.
    state.notify();
}

}  // namespace

void delete_device_record(const QWidget* from, AppState& state, const std::string& serial) {
    state.remove_device(serial);
    save_and_notify(from, state);
}

void clear_device_history(const QWidget* from, AppState& state) {
    state.devices.clear();
    save_and_notify(from, state);
}

}  // namespace tarvintel_ui::dialogs
