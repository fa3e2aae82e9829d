#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvintel_core::base64 {

// Strict standard Base64 (RFC 4648, "+" and "/"): the length must be a
// multiple of four, "=" padding is required and canonical (unused bits zero),
// and nothing else may appear. None on any fault.
std::optional<std::string> decode(std::string_view text);

}  // namespace tarvintel_core::base64
