#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/device_store.h"
#include "store/settings.h"

// The documents the store writer saves for one generation: lists of varying
// length, so a cut-off write cannot pass for a whole one.
namespace store_crash {

inline std::vector<tarvintel_core::Device> devices_for(uint64_t generation) {
    std::vector<tarvintel_core::Device> devices;
    for (uint64_t i = 0; i <= generation % 7; ++i) {
        tarvintel_core::Device d;
        d.serial = "serial-" + std::to_string(i);
        d.name = "gen-" + std::to_string(generation);
        d.group = std::string(static_cast<size_t>(generation % 13) * 50, 'g');
        d.last_connected = static_cast<int64_t>(generation);
        devices.push_back(d);
    }
    return devices;
}

inline tarvintel_core::Settings settings_for(uint64_t generation) {
    tarvintel_core::Settings s;
    s.window_title = "gen-" + std::to_string(generation);
    s.api_url = std::string(static_cast<size_t>(generation % 11) * 40, 'u');
    s.history_days = static_cast<uint32_t>(generation);
    return s;
}

}  // namespace store_crash
