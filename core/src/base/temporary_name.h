#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

// Names for a transfer's temporary file beside its target, so that the
// target is replaced only by a complete file.
namespace tarvintel_core {

// ".NAME.<16 hex digits>.part", the random digits fresh on every call. A
// long NAME is cut (never inside a UTF-8 sequence) so the whole name stays
// within a file system's 255 bytes.
std::string temporary_name(std::string_view name);

// Creates an empty file under a fresh temporary name in the folder of
// `target` (never over anything that exists) and gives its path.
Result<std::filesystem::path> reserve_temporary_beside(const std::filesystem::path& target);

}  // namespace tarvintel_core
