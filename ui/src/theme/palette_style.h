#pragma once

#include <QString>

#include "theme/palette.h"

class QWidget;

// Inline style sheets that name palette colours instead of holding them:
// "{border}" stands for the palette's border colour, "{accent@0.15}" for the
// accent at 15 % opacity, "{muted@0.5 over card}" for the opaque colour the
// half-transparent muted gives on the card (the same to the eye, and far
// cheaper to paint than a blend over a large area). Field names are the Palette's ("muted_foreground"),
// and a few roles of shared controls name the field they take
// ("segment_selected" is the accent).
namespace tarvintel_ui::theme {

// The sheet with every colour name replaced from `palette`; an unknown name
// is left as written.
QString fill_palette(const QString& sheet, const Palette& palette);

// Gives `widget` the sheet filled from the current palette, and fills it
// again after every theme change. Calling it again replaces the sheet.
void set_palette_style_sheet(QWidget* widget, const QString& sheet);

}  // namespace tarvintel_ui::theme
