#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "theme/theme.h"

class QLabel;

// Line icons looked up by the names the views use: "hard-drive",
// "refresh-cw", "triangle-alert", ... . The drawings come from the maintained
// line icon set (lucide-static, copied in at build time) and, for the window
// buttons it lacks, from ui/resources/icons; all use one colour, chosen when
// they are drawn. A name without a drawing gives a plain placeholder square,
// never an empty or broken icon.
namespace tarvintel_ui::theme::icons {

bool exists(const QString& name);

// The icon drawn `size` logical pixels square in `colour`, for the screen's
// device pixel ratio. For painting code, which looks the colour up as it
// paints.
QPixmap pixmap(const QString& name, int size, const QColor& colour);

// For buttons and list items: an icon that renders its drawing in the given
// palette colour of whatever palette is current when it is drawn, so that it
// follows a theme change by itself; greyed out when disabled.
QIcon icon(const QString& name, theme::Colour colour = &theme::Palette::foreground);

// The drawing `name` (its file name) rendered from its SVG in `colour`,
// `pixels` square: how the sizes without a mask (icon_masks.h) are drawn.
QImage render_drawing(const QString& name, int pixels, const QColor& colour);

// Shows the icon `size` pixels square on `label`, in the palette colour, and
// redraws it on every theme change.
void set_label_icon(QLabel* label, const QString& name, int size, theme::Colour colour);

}  // namespace tarvintel_ui::theme::icons
