#pragma once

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
    std::optional<std::filesystem::path> saved_path;  // none when writing the file failed
};

// Takes the screenshot and writes it as a new file into `folder`. Only the
// screenshot itself can fail; a failed write leaves no saved path.
tarvintel_core::Result<CaptureOutcome> capture_screenshot(const std::string& adb_path, const std::string& serial,
                                                          const std::filesystem::path& folder);

// Width and height from the IHDR chunk of a PNG; none when the bytes are
// shorter than 24, lack the PNG signature or have no IHDR at bytes 12-15.
std::optional<std::pair<uint32_t, uint32_t>> png_size(std::string_view png);

// Whole seconds of Unix time; 0 when the clock is before 1970.
int64_t unix_seconds_now();

}  // namespace tarvintel_ui::dialogs
