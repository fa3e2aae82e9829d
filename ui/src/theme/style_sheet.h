#pragma once

#include <QString>

#include "theme/palette.h"

namespace tarvintel_ui::theme {

// The one style sheet of the application, built from the palette. Widgets opt
// in through dynamic properties: "textRole" on labels (set_text_role),
// "surface" on frames (card, metric, error-bar, toast) and "variant" on
// buttons (primary, danger, ghost).
QString style_sheet(const Palette& palette);

}  // namespace tarvintel_ui::theme
