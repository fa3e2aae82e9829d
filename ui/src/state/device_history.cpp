#include "state/device_history.h"

#include <utility>

#include "state/app_state.h"
#include "state/device_merge.h"
#include "state/device_refresh.h"
#include "store/device_store.h"

namespace tarvintel_ui {
namespace {

void save_and_notify(AppState& state, HistorySaveFailure on_failure = HistorySaveFailure::Signalled) {
    // The record change stands even when the file cannot be written.
    state.save_history(on_failure);
    state.notify();
}

}  // namespace

void select_and_save(AppState& state, const std::string& serial) {
    state.select_device(serial);
    save_and_notify(state);
}

void edit_device_record(AppState& state, const std::string& serial, std::optional<std::string> name,
                        std::optional<std::string> group) {
    for (tarvintel_core::Device& device : state.devices) {
        if (device.serial != serial) continue;
        device.name = std::move(name);
        device.group = std::move(group);
        break;
    }
    save_and_notify(state);
}

void delete_device_record(AppState& state, const std::string& serial) {
    state.remove_device(serial);
    save_and_notify(state);
}

void clear_device_history(AppState& state) {
    state.devices.clear();
    // The file keeps the empty history; the devices online stay listed, as
    // the records the next refresh would make of them. The listing itself
    // and the selection are not touched.
    state.save_history();
    merge_device_entries(state.devices, state.connected);
    sort_devices(state.devices);
    state.notify();
}

void stamp_connection(AppState& state, const std::string& address, const std::optional<std::string>& name,
                      int64_t now) {
    stamp_connected(state.devices, address, name, now);
    sort_devices(state.devices);
}

void remember_connected(AppState& state, const std::string& address) {
    stamp_connection(state, address, std::nullopt, unix_now());
    save_and_notify(state, HistorySaveFailure::Logged);
    start_refresh(state, RefreshLog::Silent);
}

void remember_discovered(AppState& state, const std::vector<DiscoveredConnection>& connected,
                         const tarvintel_core::DeviceListing& listing, int64_t now) {
    // Stamped before the merge, so that a record made here takes the model
    // and product of the listing.
    for (const DiscoveredConnection& connection : connected)
        stamp_connection(state, connection.address, connection.name, now);
    apply_listing_taken_now(state, listing, RefreshLog::Silent);
    state.save_history(HistorySaveFailure::Logged);
}

}  // namespace tarvintel_ui
