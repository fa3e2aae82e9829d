#include "dialogs/common/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

QLabel* small_label(const QString& text, theme::TextRole role) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    theme::set_text_size(label, 12);
    theme::set_text_role(label, role);
    return label;
}

QWidget* labelled(const QString& label, QWidget* control) {
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(small_label(label, theme::TextRole::Muted));
    column->addWidget(control);
    return field;
}

}  // namespace

QWidget* form_field(const QString& label, QLineEdit* input) { return labelled(label, input); }

QWidget* form_field_radio(const QString& label, QWidget* radio_row) { return labelled(label, radio_row); }

QWidget* form_field_text(const QString& label, const QString& value) {
    auto* text = new QLabel(value);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return labelled(label, text);
}

QLabel* error_text(const QString& message) {
    QLabel* label = small_label(message, theme::TextRole::Danger);
    label->setWordWrap(true);
    return label;
}

}  // namespace tarvintel_ui::dialogs
