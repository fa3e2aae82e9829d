#pragma once

#include <set>
#include <string>
#include <vector>

#include "store/device_store.h"

// How the device list splits and labels the remembered devices. Pure: the
// page calls it on every redraw with what the shared state holds.
namespace tarvintel_ui::pages::devices {

inline constexpr size_t kRecentLimit = 10;

struct DeviceSections {
    std::vector<tarvintel_core::Device> connected;  // online now, in the state's order
    std::vector<tarvintel_core::Device> recent;     // offline with a time, newest first, at most ten
    std::vector<tarvintel_core::Device> history;    // everything else, in the state's order

    bool operator==(const DeviceSections&) const = default;
};

// Every record lands in exactly one section.
DeviceSections split_sections(const std::vector<tarvintel_core::Device>& devices, const std::set<std::string>& online);

// The name when set and not empty, else the model likewise, else the serial.
std::string display_name(const tarvintel_core::Device& device);

// The host of a host:port serial, else "无线 (IP)" for a network record and
// "USB" for a USB one.
std::string transport_text(const tarvintel_core::Device& device);

// "{transport} · 已连接" or "{transport} · 未连接".
std::string row_subtitle(const tarvintel_core::Device& device, bool online);

}  // namespace tarvintel_ui::pages::devices
