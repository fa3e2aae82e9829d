#pragma once

#include <QString>

#include <vector>

#include "widget_checks.h"

class QWidget;

// What the walks check of the keyboard focus: where a page key puts it, the
// stops Tab makes, and the ring drawn around each. Each fault names the widget.
namespace tarvintel_test::ui_walk {

// The focus, after a page key showed `page`, is on the page's first control.
std::vector<Fault> check_focus_entered(QWidget* page);

// Tabs from the focus (inside `page`) until it leaves the page or comes
// round again: every stop is a control (never a container), each comes
// after the one before in reading order (not wholly above it in the same
// column), and each that is shown whole wears the one ring, whole.
std::vector<Fault> check_tab_stops(QWidget* page);

// The focus ring is drawn whole around the focus, and it is the only ring
// shown in the focus's window.
std::vector<Fault> check_ring_whole();

}  // namespace tarvintel_test::ui_walk
