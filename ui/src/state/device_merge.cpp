/*
 * Plain functions that merge an adb listing into the stored device history and derive what the UI
 * shows from it. merge_device_entries refreshes or appends records by serial, stamp_connected
 * marks a network connect that went through, and sort_devices puts the records in display order.
 * online_serials and choose_active_serial pick the active device from the same listing, and
 * sidebar_device_summary turns that serial and the records into the sidebar card. The functions
 * keep no state between calls: each works only on the values passed to it.
 */
#include "state/device_merge.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_map>

namespace tarvintel_ui {

using tarvintel_core::AdbDeviceEntry;
using tarvintel_core::ConnectionKind;
using tarvintel_core::Device;

namespace {

// Builds a new record from a listing entry; fields the entry does not carry keep what a
// default-constructed Device holds.
Device device_from_entry(const AdbDeviceEntry& entry) {
    Device device;
    device.serial = entry.serial;
    device.model = entry.model;
    device.product = entry.product;
    device.transport_id = entry.transport_id;
    device.connection = entry.is_tcp ? ConnectionKind::Tcp : ConnectionKind::Usb;
    return device;
}

// The strict ordering behind sort_devices; example: two non-favourites stamped at 100 and 200 give
// the one at 200 first, and a stamped record goes ahead of one never stamped.
bool shows_before(const Device& a, const Device& b) {
    if (a.favorite != b.favorite) return a.favorite;
    if (a.last_connected != b.last_connected) {
        if (!a.last_connected || !b.last_connected) return a.last_connected.has_value();
        return *a.last_connected > *b.last_connected;
    }
    return a.serial < b.serial;  // char_traits compares as unsigned bytes
}

// Gives the text only when it is present and non-empty, so an empty name falls through to the
// model, and an empty model to the serial, just as a missing one would.
const std::string* non_empty(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}

}  // namespace

// The linear search matches the first record with this serial, the same one merge_device_entries
// refreshes. An absent `name` leaves an existing name as it is.
void stamp_connected(std::vector<Device>& devices, const std::string& serial, const std::optional<std::string>& name,
                     int64_t now) {
    auto found =
        std::find_if(devices.begin(), devices.end(), [&](const Device& device) { return device.serial == serial; });
    if (found == devices.end()) {
        Device added;
        added.serial = serial;
        devices.push_back(std::move(added));
        // push_back may have reallocated, so the iterator is taken again from the new end rather
        // than kept.
        found = std::prev(devices.end());
    }
    if (name) found->name = name;
    found->connection = ConnectionKind::Tcp;
    found->last_connected = now;
}

int64_t unix_now() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::max<int64_t>(seconds, 0);
}

void merge_device_entries(std::vector<Device>& devices, const std::vector<AdbDeviceEntry>& entries) {
    // Index of the first record of each serial; records appended here join
    // it. The keys view the records' serials, so nothing may reallocate.
    devices.reserve(devices.size() + entries.size());
    std::unordered_map<std::string_view, size_t> first_record;
    first_record.reserve(devices.size() + entries.size());
    // emplace keeps the first index when the history already holds a serial twice, so a later
    // duplicate is never refreshed.
    for (size_t i = 0; i < devices.size(); ++i) first_record.emplace(devices[i].serial, i);
    for (const AdbDeviceEntry& entry : entries) {
        const auto stored = first_record.find(entry.serial);
        if (stored != first_record.end()) {
            devices[stored->second].update_from_entry(entry);
        } else {
            devices.push_back(device_from_entry(entry));
            // Recording the new index means a serial listed twice in `entries` is appended once
            // and then refreshed by its second entry. This key views the entry's serial, and
            // `entries` lives for the whole call.
            first_record.emplace(entry.serial, devices.size() - 1);
        }
    }
}

// shows_before ends on the serial, so only records with equal serials tie, and stable_sort keeps
// those in history order.
void sort_devices(std::vector<Device>& devices) { std::stable_sort(devices.begin(), devices.end(), shows_before); }

std::vector<std::string> online_serials(const std::vector<AdbDeviceEntry>& entries) {
    std::vector<std::string> serials;
    for (const AdbDeviceEntry& entry : entries) {
        if (entry.state.is_connected()) serials.push_back(entry.serial);
    }
    return serials;
}

std::optional<std::string> choose_active_serial(const std::optional<std::string>& current,
                                                const std::vector<std::string>& online) {
    // A current serial that is still online is kept even when it is not first, so the selection
    // does not jump when another device is listed ahead of it.
    if (current && std::find(online.begin(), online.end(), *current) != online.end()) return current;
    if (online.empty()) return std::nullopt;
    return online.front();
}

std::optional<SidebarDevice> sidebar_device_summary(const std::optional<std::string>& serial,
                                                    const std::vector<Device>& devices, bool connected) {
    if (!serial) return std::nullopt;
    SidebarDevice summary;
    summary.name = *serial;
    auto record = std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.serial == *serial; });
    if (record != devices.end()) {
        if (const std::string* name = non_empty(record->name)) summary.name = *name;
        else if (const std::string* model = non_empty(record->model)) summary.name = *model;
    }
    // For a network serial the transport is the text before the first colon, e.g. "host:5555"
    // gives "host"; without a colon, find returns npos and the whole serial is used.
    summary.transport = tarvintel_core::is_tcp_serial(*serial) ? serial->substr(0, serial->find(':')) : "USB";
    summary.connected = connected;
    return summary;
}

}  // namespace tarvintel_ui
