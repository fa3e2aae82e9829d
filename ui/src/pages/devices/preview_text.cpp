/*
 * Turns device readings into the short texts of the preview panel, each helper returning kDash
 * when there is nothing to show; "present" means non-empty after trimming, so a value of only
 * spaces reads as missing.
 */
#include "pages/devices/preview_text.h"

#include <cmath>
#include <cstdio>

#include "base/unicode.h"

namespace tarvintel_ui::pages::devices {
namespace {

bool present(const std::string& text) { return !tarvintel_core::unicode::trim(text).empty(); }

}  // namespace

std::string value_or_dash(const std::string& text) { return present(text) ? text : kDash; }

std::string system_text(const std::string& release, const std::string& sdk) {
    // Each part is checked on its own: release "14" with a blank sdk gives "Android 14", a blank
    // release with sdk "34" gives "API 34".
    if (present(release) && present(sdk)) return "Android " + release + " (API " + sdk + ")";
    if (present(release)) return "Android " + release;
    if (present(sdk)) return "API " + sdk;
    return kDash;
}

std::string temperature_text(std::optional<float> celsius) {
    if (!celsius.has_value()) return kDash;
    char buffer[32];
    // One decimal place, so 36.54 becomes "36.5°C".
    std::snprintf(buffer, sizeof buffer, "%.1f°C", static_cast<double>(*celsius));
    return buffer;
}

std::string memory_text(std::optional<float> percent) {
    if (!percent.has_value()) return kDash;
    // Rounded to the nearest whole percent: 74.6 gives "75%".
    return std::to_string(std::lround(*percent)) + "%";
}

std::string battery_text(std::optional<uint32_t> percent) {
    if (!percent.has_value()) return kDash;
    return std::to_string(*percent) + "%";
}

}  // namespace tarvintel_ui::pages::devices
