/*
 * Computes the window's starting rectangle and its smallest allowed size, each side clamped to the
 * display's.
 */
#include "shell/window_bounds.h"

#include <algorithm>

namespace tarvintel_ui::shell {

QRect centred_window_bounds(std::optional<QRect> display) {
    if (!display) return QRect(QPoint(0, 0), kDefaultWindowSize);
    const QSize size(std::min(kDefaultWindowSize.width(), display->width()),
                     std::min(kDefaultWindowSize.height(), display->height()));
    // On a 1920 × 1080 display at (0, 0): 960 − 640 = 320 and 540 − 400 = 140, so the window is
    // placed at (320, 140).
    const QPoint origin(display->x() + display->width() / 2 - size.width() / 2,
                        display->y() + display->height() / 2 - size.height() / 2);
    return QRect(origin, size);
}

QSize minimum_window_size(std::optional<QSize> available) {
    if (!available) return kMinimumWindowSize;
    return kMinimumWindowSize.boundedTo(*available);
}

}  // namespace tarvintel_ui::shell
