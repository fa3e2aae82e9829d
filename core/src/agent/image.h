#pragma once

#include <optional>
#include <string_view>

namespace tarvintel_core::agent {

// The device agent's DEX image built into this program; none when the build
// had no DEX compiler.
std::optional<std::string_view> embedded_image();

// Why a build without the image cannot start the agent.
inline constexpr std::string_view kNoImageReason = "此版本构建时没有 DEX 编译器，未内置设备侧助手";

}  // namespace tarvintel_core::agent
