/*
 * Builds the push buttons and one-line fields that pages share, giving each the object name and
 * dynamic properties the style sheet matches on.
 */
#include "components/controls.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "theme/icons.h"
#include "theme/palette.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {

QPushButton* push_button(const QString& id, const QString& icon, const QString& label, const ButtonLook& look,
                         QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(id);
    // Only a primary or danger variant counts as filled, and its icon takes the accent foreground
    // while every other button uses the plain foreground; a null variant skips the string
    // compares.
    const bool filled = look.variant != nullptr &&
                        (std::strcmp(look.variant, "primary") == 0 || std::strcmp(look.variant, "danger") == 0);
    if (!icon.isEmpty()) {
        button->setIcon(
            theme::icons::icon(icon, filled ? &theme::Palette::accent_foreground : &theme::Palette::foreground));
    }
    // Each property is set only when it differs from a plain button, so selectors on it match just
    // those buttons.
    if (look.small) button->setProperty("size", QStringLiteral("small"));
    if (look.variant != nullptr) button->setProperty("variant", QString::fromLatin1(look.variant));
    if (look.text_px > 0) theme::set_text_size(button, look.text_px);
    return button;
}

QLineEdit* line_field(const QString& id, const QString& text, const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(id);
    field->setPlaceholderText(placeholder);
    return field;
}

}  // namespace tarvintel_ui::components
