#pragma once

#include <QLabel>
#include <QString>

#include "theme/theme.h"

namespace tarvintel_ui::components {

// A plain-text label of `px` logical pixels in the colour of `role`: text
// from devices, files or users never turns into markup.
inline QLabel* text_label(const QString& text, int px, theme::TextRole role = theme::TextRole::Normal,
                          QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    theme::set_text_size(label, px);
    theme::set_text_role(label, role);
    return label;
}

}  // namespace tarvintel_ui::components
