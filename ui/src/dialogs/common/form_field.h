#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// The rows and texts the dialog forms are made of. Every label here shows
// its text as plain text.
namespace tarvintel_ui::dialogs {

// A label (12 px, muted) above a text input, 4 px apart.
QWidget* form_field(const QString& label, QLineEdit* input);
// The same above a row of radio buttons.
QWidget* form_field_radio(const QString& label, QWidget* radio_row);
// The same above a read-only, selectable value (a serial, say).
QWidget* form_field_text(const QString& label, const QString& value);

// A form's last error: one line of 12 px text in the danger colour.
QLabel* error_text(const QString& message);

}  // namespace tarvintel_ui::dialogs
