#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// The plain controls that pages and dialogs make the same way.
namespace tarvintel_ui::components {

// What sets a push button apart from a plain one in the style sheet.
struct ButtonLook {
    const char* variant = nullptr;  // "primary", "danger", "ghost"; none for a plain button
    bool small = false;             // the small size
    int text_px = 0;                // a text size of its own; 0 keeps the inherited one
};

// A push button with an icon (by name; none when empty), drawn in the accent
// foreground on a primary or danger button, and a label.
QPushButton* push_button(const QString& id, const QString& icon, const QString& label, const ButtonLook& look = {},
                         QWidget* parent = nullptr);

// A one-line field holding `text`, with its placeholder.
QLineEdit* line_field(const QString& id, const QString& text, const QString& placeholder, QWidget* parent = nullptr);

}  // namespace tarvintel_ui::components
