#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"

// Capturing the device screen as PNG, repairing line-ending damage, and
// naming and saving the pictures.
namespace tarvintel_core {

// "exec-out screencap -p", else a capture to a device file that is pulled
// and removed. The PNG bytes.
Result<std::string> adb_screenshot(const std::string& adb_path, const std::string& serial);

// Undoes a CR LF conversion of PNG bytes; anything else comes back unchanged.
std::string repair_png(std::string bytes);

// Writes the PNG as screenshot_<timestamp>.png in `dir` (created when
// missing), or with _2, _3, ... when that name is taken; never overwrites.
Result<std::filesystem::path> save_screenshot(const std::string& png, const std::filesystem::path& dir,
                                              int64_t unix_seconds);

// YYYYMMDD_HHMMSS at the fixed offset UTC+8.
std::string screenshot_timestamp(int64_t unix_seconds);

// $USERPROFILE/Pictures/Tarvintel, else $HOME/Pictures/Tarvintel, else the
// relative folder Tarvintel_Screenshots. Nothing is created.
std::filesystem::path screenshot_dir();

// Automatic capture interval, limited to 2 ... 3600 seconds.
uint64_t clamp_screenshot_interval(uint64_t seconds);

}  // namespace tarvintel_core
