#pragma once

#include "theme/palette.h"

// The terminal output keeps one colour set of its own, the same in the light
// and the dark theme.
namespace tarvintel_ui::theme::terminal_colors {

inline constexpr Rgb kBackground = 0x0A1929;
inline constexpr Rgb kText = 0x4CAF50;
inline constexpr Rgb kEcho = 0x66BB6A;
// Rule lines: kText at this opacity.
inline constexpr float kDimAlpha = 0.45f;
// The empty-output hint: a greyed kText that still reads at 5.2:1 on kBackground.
inline constexpr Rgb kHint = 0x709476;

}  // namespace tarvintel_ui::theme::terminal_colors
