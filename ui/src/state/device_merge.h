#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "store/device_store.h"

// The device-list rules behind AppState, as plain functions over plain data:
// how a listing merges into the history, the display order, which devices
// are online and what the sidebar shows.
namespace tarvintel_ui {

// Refreshes the first record of each listed serial, or appends a new record
// for it; records of devices no longer listed stay.
void merge_device_entries(std::vector<tarvintel_core::Device>& devices,
                          const std::vector<tarvintel_core::AdbDeviceEntry>& entries);

// A connect of `serial` went through at `now` (seconds since 1970): its
// record, appended when missing, becomes a network device with that
// last_connected, named `name` when one is given.
void stamp_connected(std::vector<tarvintel_core::Device>& devices, const std::string& serial,
                     const std::optional<std::string>& name, int64_t now);

// Seconds since 1970 (0 for a clock set before it).
int64_t unix_now();

// Stable: favourites first, then newest last_connected (records without one
// after those with one), then serial by bytes.
void sort_devices(std::vector<tarvintel_core::Device>& devices);

// Serials of the entries in state "device", in listing order.
std::vector<std::string> online_serials(const std::vector<tarvintel_core::AdbDeviceEntry>& entries);

// The active serial after a listing: the current one while it is online,
// else the first online serial, else none.
std::optional<std::string> choose_active_serial(const std::optional<std::string>& current,
                                                const std::vector<std::string>& online);

// What the sidebar's device card shows for the active device.
struct SidebarDevice {
    std::string name;       // the record's name, else its model, else the serial
    std::string transport;  // the host of a network serial, else "USB"
    bool connected = false;

    bool operator==(const SidebarDevice&) const = default;
};

std::optional<SidebarDevice> sidebar_device_summary(const std::optional<std::string>& serial,
                                                    const std::vector<tarvintel_core::Device>& devices, bool connected);

}  // namespace tarvintel_ui
