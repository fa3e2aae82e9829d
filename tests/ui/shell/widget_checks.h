#pragma once

#include <QImage>
#include <QString>

#include <vector>

class QTableView;
class QWidget;

// Checks that every visible widget of a window reads right in the theme now
// applied: texts fit (or elide with the full text as tooltip), disabled
// buttons look disabled, icon-only buttons have a tooltip, body text is
// readable, icons are in the palette's
// colours, a selected table row stands out. Each fault names the widget.
namespace tarvintel_test::ui_walk {

struct Fault {
    QString widget;  // objectName, or "Class in nearest-named-ancestor"
    QString check;
    QString detail;
};

QString widget_name(const QWidget* widget);

// WCAG contrast ratio of two opaque colours (1 … 21).
double contrast_ratio(QRgb a, QRgb b);

// The checks that need no interaction, over `top` and its visible
// descendants (disabled looks only of the buttons disabled now). `shot` is `top` grabbed as shown (for the
// backgrounds).
std::vector<Fault> check_widgets(QWidget* top, const QImage& shot);

// Clicks a row of `table` that opens nothing, moves the pointer away and
// compares the row as drawn before and after. No fault when every row
// navigates elsewhere (the table then cannot show a selection).
std::vector<Fault> check_selected_row(QTableView* table);

// Shows a tooltip over `anchor` and checks that it is drawn in the theme
// applied now: on the palette's card colour, its text readable.
std::vector<Fault> check_tooltip(QWidget* anchor);

}  // namespace tarvintel_test::ui_walk
