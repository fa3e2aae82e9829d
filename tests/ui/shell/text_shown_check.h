#pragma once

#include <vector>

#include "widget_checks.h"

class QWidget;

namespace tarvintel_test::ui_walk {

// A visible label, button or field that holds text paints at least its
// first character, whole and where the user sees it; one that paints less
// than its whole text has the whole text as tooltip. A label squeezed to
// nothing by its layout holds its text but paints none of it: that fails here.
void check_text_shown(QWidget* widget, std::vector<Fault>& faults);

}  // namespace tarvintel_test::ui_walk
