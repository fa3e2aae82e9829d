/*
 * Runs the blocking steps of one screenshot in order: fetch, decode, then save. Helpers decode a
 * PNG, read its width and height from the header, and give the current Unix time that is passed to
 * the save.
 */
#include "dialogs/controls/screenshot_capture.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "adb/screenshot.h"

namespace tarvintel_ui::dialogs {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Reads four bytes as one big-endian number, so 00 00 04 38 gives 1080. The caller checks that at
// + 4 fits.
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
    auto image = decode_png(*png);
    if (!image) return image.error();
    // Saving happens only after decoding succeeded. A failed save is kept in the outcome instead
    // of failing the capture.
    auto saved = tarvintel_core::save_screenshot(*png, folder, unix_seconds_now());
    return CaptureOutcome{std::move(*png), std::move(*image), std::move(saved)};
}

tarvintel_core::Result<QImage> decode_png(std::string_view png) {
    QImage image;
    // loadFromData takes an int length, so a buffer longer than INT_MAX is passed cut short and
    // fails to decode.
    const auto size = static_cast<int>(std::min<size_t>(png.size(), std::numeric_limits<int>::max()));
    if (image.loadFromData(reinterpret_cast<const uchar*>(png.data()), size, "PNG") && !image.isNull()) return image;
    const std::string bytes = "（" + std::to_string(png.size()) + " 字节）";
    if (!png.starts_with(kPngSignature)) return tarvintel_core::CoreError::parse("设备返回的数据不是 PNG 图像" + bytes);
    return tarvintel_core::CoreError::parse("PNG 图像不完整或已损坏" + bytes);
}

std::optional<std::pair<uint32_t, uint32_t>> png_size(std::string_view png) {
    // The IHDR type sits at 12, after the eight signature bytes and four length bytes; the width
    // follows at 16 and the height at 20.
    if (png.size() < 24 || !png.starts_with(kPngSignature) || png.substr(12, 4) != "IHDR") return std::nullopt;
    return std::pair{big_endian_u32(png, 16), big_endian_u32(png, 20)};
}

int64_t unix_seconds_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return seconds < 0 ? 0 : seconds;
}

}  // namespace tarvintel_ui::dialogs
