#pragma once

class QWidget;

namespace tarvintel_ui::components {

// The first control inside `container` that Tab stops at (shown, enabled,
// taking Tab focus), in Tab order; null when it holds none.
QWidget* first_control(const QWidget* container);

// Gives the focus to the first control of `container`, as Tab would;
// false when it holds none.
bool focus_first_control(const QWidget* container);

}  // namespace tarvintel_ui::components
