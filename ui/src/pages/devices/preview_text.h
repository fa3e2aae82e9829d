#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/overview.h"

// The texts of the preview panel's figures and information grid.
namespace tarvintel_ui::pages::devices {

inline constexpr const char* kDash = "—";

// A text that is blank after trimming reads "—"; any other is kept as it is.
std::string value_or_dash(const std::string& text);

// "Android 14 (API 34)", "Android 14", "API 34" or "—".
std::string system_text(const std::string& release, const std::string& sdk);

// "36.5°C", "48%", "80%"; "—" without a value.
std::string temperature_text(std::optional<float> celsius);
std::string memory_text(std::optional<float> percent);
std::string battery_text(std::optional<uint32_t> percent);

}  // namespace tarvintel_ui::pages::devices
