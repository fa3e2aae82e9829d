#pragma once

#include <optional>
#include <string_view>

namespace tarvintel_core::agent {

// The device agent's DEX image built into this program; none when the build
// had no DEX compiler.
std::optional<std::string_view> embedded_image();

}  // namespace tarvintel_core::agent
