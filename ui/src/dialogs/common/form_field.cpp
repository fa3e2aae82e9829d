/*
 * Wraps a control under a small muted caption in a zero-margin column, 4 px apart. Text inputs,
 * radio rows and read-only values all share this column, and the file also builds the wrapping
 * danger-coloured error line a form shows.
 */
#include "dialogs/common/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "components/text_label.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

QWidget* labelled(const QString& label, QWidget* control) {
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(components::text_label(label, 12, theme::TextRole::Muted));
    column->addWidget(control);
    return field;
}

}  // namespace

QWidget* form_field(const QString& label, QLineEdit* input) { return labelled(label, input); }

QWidget* form_field_radio(const QString& label, QWidget* radio_row) { return labelled(label, radio_row); }

QWidget* form_field_text(const QString& label, const QString& value) {
    auto* text = new QLabel(value);
    // Plain text keeps a value containing markup-like characters from being rendered as rich text;
    // mouse selection lets the user copy the value without editing it.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return labelled(label, text);
}

QLabel* error_text(const QString& message) {
    return components::text_label(message, 12, theme::TextRole::Danger, nullptr, {.wrap = true});
}

}  // namespace tarvintel_ui::dialogs
