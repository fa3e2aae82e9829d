/*
 * Splits remembered devices into connected, recent and history lists, and builds the text shown on
 * their rows. Online serials take priority, so any device with an online serial goes to connected.
 * Offline devices with a last-connected time compete for the kRecentLimit recent slots. Everything
 * left goes to history, so each record lands in exactly one list.
 */
#include "pages/devices/device_sections.h"

#include <algorithm>

#include "adb/device_list.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::Device;

DeviceSections split_sections(const std::vector<Device>& devices, const std::set<std::string>& online) {
    DeviceSections sections;
    std::vector<const Device*> candidates;
    for (const Device& device : devices) {
        // An online device goes to connected even if it also has a last-connected time.
        if (online.count(device.serial) > 0) sections.connected.push_back(device);
        else if (device.last_connected.has_value()) candidates.push_back(&device);
    }
    // stable_sort keeps the state's order among equal times. The comparator sorts newest first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Device* a, const Device* b) { return *a->last_connected > *b->last_connected; });
    // Devices cut past the limit leave candidates, so the second pass places them in history.
    if (candidates.size() > kRecentLimit) candidates.resize(kRecentLimit);
    for (const Device* device : candidates) sections.recent.push_back(*device);
    // Membership is tested by address into devices, which is unchanged since candidates was built.
    // The search covers at most kRecentLimit pointers.
    for (const Device& device : devices) {
        const bool placed = online.count(device.serial) > 0 ||
                            std::find(candidates.begin(), candidates.end(), &device) != candidates.end();
        if (!placed) sections.history.push_back(device);
    }
    return sections;
}

std::string display_name(const Device& device) {
    if (device.name.has_value() && !device.name->empty()) return *device.name;
    if (device.model.has_value() && !device.model->empty()) return *device.model;
    return device.serial;
}

std::string transport_text(const Device& device) {
    // The text before the first ':', so "host:5555" gives "host".
    if (tarvintel_core::is_tcp_serial(device.serial)) return device.serial.substr(0, device.serial.find(':'));
    return device.connection == tarvintel_core::ConnectionKind::Tcp ? "无线 (IP)" : "USB";
}

std::string row_subtitle(const Device& device, bool online) {
    return transport_text(device) + " · " + (online ? "已连接" : "未连接");
}

}  // namespace tarvintel_ui::pages::devices
