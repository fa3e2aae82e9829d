/*
 * Implements the shared state's operations: loading the device history and queuing its saves,
 * merging adb listings, and moving the active serial. Saves run on history_writer_ with copies of
 * data_dir and devices taken when they are submitted, so the UI thread can keep editing while they
 * are written. Each change of the active serial through set_active_serial drops the agent session
 * first, while remove_device clears the serial directly and keeps the session.
 */
#include "state/app_state.h"

#include <algorithm>

#include "process/locations.h"
#include "state/adb_lookup.h"
#include "state/device_sampler.h"
#include "state/store_writers.h"
#include "store/app_log.h"

namespace tarvintel_ui {

// settings reads data_dir, which is initialised first because it is declared above settings.
AppState::AppState(QObject* parent)
    : QObject(parent),
      adb_path(resolve_adb_path_or_bare_name()),
      data_dir(tarvintel_core::data_dir()),
      settings(tarvintel_core::Settings::load_from(data_dir)),
      sampler_(new DeviceSampler(this)) {}

std::optional<std::string> AppState::load_history() {
    std::optional<std::string> set_aside;
    devices = tarvintel_core::load_devices(data_dir, &set_aside);
    sort_devices(devices);
    return set_aside;
}

void AppState::save_history(HistorySaveFailure on_failure) {
    // The records are captured by value now, so later edits on the UI thread never race with the
    // write.
    history_writer_.submit([this, on_failure, dir = data_dir, records = devices] {
        auto saved = tarvintel_core::save_devices(dir, records);
        if (saved.ok()) return;
        if (on_failure == HistorySaveFailure::Logged) {
            tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "保存设备历史失败：" + saved.error().fmt());
            return;
        }
        // Delivered on the UI thread, and dropped once the state is gone.
        QMetaObject::invokeMethod(
            this, [this, error = QString::fromStdString(saved.error().fmt())] { emit history_save_failed(error); },
            Qt::QueuedConnection);
    });
}

// The history's queue is drained first, then every store writer, so both are on disk when this
// returns.
void AppState::wait_for_saves() {
    history_writer_.wait_idle();
    wait_for_store_writes();
}

void AppState::apply_device_scan(const std::vector<tarvintel_core::AdbDeviceEntry>& entries) {
    merge_device_entries(devices, entries);
    connected = entries;
    sort_devices(devices);
    // The new choice is compared before it is set, so rescans that keep the same device keep its
    // agent session.
    const std::optional<std::string> next = choose_active_serial(active_serial, online_serials());
    if (next != active_serial) set_active_serial(next);
}

bool AppState::select_device(const std::string& serial) {
    const bool known = std::any_of(devices.begin(), devices.end(),
                                   [&](const tarvintel_core::Device& d) { return d.serial == serial; });
    if (!known) return false;
    set_active_serial(serial);
    return true;
}

void AppState::set_active_serial(const std::optional<std::string>& serial) {
    // The agent belongs to one device, so it is dropped only on a real change of serial, including
    // a change to none.
    if (serial != active_serial) forget_agent();
    active_serial = serial;
}

bool AppState::remove_device(const std::string& serial) {
    const auto removed = std::erase_if(devices, [&](const tarvintel_core::Device& d) { return d.serial == serial; });
    if (removed == 0) return false;
    if (active_serial == serial) active_serial.reset();
    return true;
}

std::vector<std::string> AppState::online_serials() const { return tarvintel_ui::online_serials(connected); }

// A device that is listed but not in a connected state counts as offline.
bool AppState::is_online(const std::string& serial) const {
    return std::any_of(connected.begin(), connected.end(), [&](const tarvintel_core::AdbDeviceEntry& e) {
        return e.serial == serial && e.state.is_connected();
    });
}

void AppState::forget_agent() {
    agent_session.reset();
    agent_status = AgentStatus::NotDeployed;
}

}  // namespace tarvintel_ui
