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

}  // namespace tarvintel_ui::shell
