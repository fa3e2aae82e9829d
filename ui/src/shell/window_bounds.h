#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace tarvintel_ui::shell {

inline constexpr QSize kDefaultWindowSize{1280, 800};
inline constexpr QSize kMinimumWindowSize{1100, 720};

// 1280 × 800 centred on the display, each side reduced to the display's;
// at (0, 0) when no display is known.
QRect centred_window_bounds(std::optional<QRect> display);

// 1100 × 720, each side reduced to the display's available size, so that the
// whole window, its close button included, always fits on the screen (a
// scale factor of 2 leaves a 1920 × 1080 display 960 × 540 logical pixels).
QSize minimum_window_size(std::optional<QSize> available);

}  // namespace tarvintel_ui::shell
