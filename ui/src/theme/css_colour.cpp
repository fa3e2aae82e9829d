/*
 * Converts a QColor into style-sheet text.
 */
#include "theme/css_colour.h"

namespace tarvintel_ui::theme {

QString css_colour(const QColor& colour) {
    if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
    // Example: alpha 128 gives "rgba(r, g, b, 0.502)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

}  // namespace tarvintel_ui::theme
