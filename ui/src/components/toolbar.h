#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QWidget;

// Pieces of the bars at the top of the device pages.
namespace tarvintel_ui::components {

class ElidedLabel;

// A fixed-height row with a 1 px bottom line in the border colour; items
// centred vertically, 8 px apart.
QFrame* make_bar(QWidget* parent, int height);
QHBoxLayout* bar_layout(QFrame* bar);

// A toolbar button with an icon from the program's set.
QPushButton* tool_button(const QString& id, const QString& icon, const QString& text, QWidget* parent);

// A box `width` px wide holding an indeterminate progress bar with the id.
QWidget* progress_box(const QString& id, int width, QWidget* parent);

// The status line of a page: 12 px, accent colour, at most `max_width` px,
// cut off at the end with "…" and the whole line as tooltip.
ElidedLabel* status_label(const QString& id, int max_width, QWidget* parent);

// The 1 x 20 px divider between groups of bar buttons, 4 px clear on both sides.
QWidget* vertical_separator(QWidget* parent);

}  // namespace tarvintel_ui::components
