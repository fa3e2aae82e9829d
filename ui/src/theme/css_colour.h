#pragma once

#include <QColor>
#include <QString>

namespace tarvintel_ui::theme {

// A colour as style sheets write it: "#rrggbb" when opaque, otherwise
// "rgba(r, g, b, a)" with the opacity to three decimals.
QString css_colour(const QColor& colour);

}  // namespace tarvintel_ui::theme
