#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

// The three shapes the settings form is built from.
namespace tarvintel_ui::pages::settings {

// A 13 px title above a bordered box holding `rows` in a column.
QWidget* section(const QString& title, std::initializer_list<QWidget*> rows);
// The label (13 px) at the left, the control at the right end.
QWidget* labeled_row(const QString& label, QWidget* control);
// The label (12 px, muted) above the control.
QWidget* labeled_field(const QString& label, QWidget* control);
// A column of `items`, 4 px apart.
QWidget* tight_column(std::initializer_list<QWidget*> items);

}  // namespace tarvintel_ui::pages::settings
