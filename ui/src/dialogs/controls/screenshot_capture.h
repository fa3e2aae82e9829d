#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

// The blocking half of one screenshot, and what the dialog reads of the PNG.
namespace tarvintel_ui::dialogs {

struct CaptureOutcome {
    std::string png;
    QImage image;                                         // the PNG decoded
    tarvintel_core::Result<std::filesystem::path> saved;  // the file written, or why it was not
};

// Takes the screenshot, decodes it and writes it as a new file into
// `folder`. A screenshot that cannot be taken or does not decode is the
// failure, and nothing is written; a failed write is told in `saved`.
tarvintel_core::Result<CaptureOutcome> capture_screenshot(const std::string& adb_path, const std::string& serial,
                                                          const std::filesystem::path& folder);

// The PNG as an image; bytes that do not decode whole (cut short, damaged, or
// no PNG at all) are a Parse error saying which.
tarvintel_core::Result<QImage> decode_png(std::string_view png);

// Width and height from the IHDR chunk of a PNG; none when the bytes are
// shorter than 24, lack the PNG signature or have no IHDR at bytes 12-15.
std::optional<std::pair<uint32_t, uint32_t>> png_size(std::string_view png);

// Whole seconds of Unix time; 0 when the clock is before 1970.
int64_t unix_seconds_now();

}  // namespace tarvintel_ui::dialogs
