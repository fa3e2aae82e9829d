#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Line icons drawn for this program (ui/resources/icons), looked up by the
// names the views use: "hard-drive", "refresh-cw", "triangle-alert", ... .
// The drawings use one colour, chosen by the caller. A name without a
// drawing gives a plain placeholder square, never an empty or broken icon.
namespace tarvintel_ui::icons {

bool exists(const QString& name);

// The icon drawn `size` logical pixels square in `colour`, for the screen's
// device pixel ratio.
QPixmap pixmap(const QString& name, int size, const QColor& colour);

// For buttons and list items: the icon in `colour`, greyed out when disabled.
QIcon icon(const QString& name, const QColor& colour);

// The icon in the current theme's text colour.
QIcon icon(const QString& name);

}  // namespace tarvintel_ui::icons
