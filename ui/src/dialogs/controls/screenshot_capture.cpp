#include "dialogs/controls/screenshot_capture.h"

#include <chrono>

#include "adb/screenshot.h"

namespace tarvintel_ui::dialogs {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

uint32_t big_endian_u32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

}  // namespace

tarvintel_core::Result<CaptureOutcome> capture_screenshot(const std::string& adb_path, const std::string& serial,
                                                          const std::filesystem::path& folder) {
    auto png = tarvintel_core::adb_screenshot(adb_path, serial);
    if (!png) return png.error();
    CaptureOutcome outcome{std::move(*png), std::nullopt};
    auto saved = tarvintel_core::save_screenshot(outcome.png, folder, unix_seconds_now());
    if (saved) outcome.saved_path = std::move(*saved);
    return outcome;
}

std::optional<std::pair<uint32_t, uint32_t>> png_size(std::string_view png) {
    if (png.size() < 24 || !png.starts_with(kPngSignature) || png.substr(12, 4) != "IHDR") return std::nullopt;
    return std::pair{big_endian_u32(png, 16), big_endian_u32(png, 20)};
}

int64_t unix_seconds_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return seconds < 0 ? 0 : seconds;
}

}  // namespace tarvintel_ui::dialogs
