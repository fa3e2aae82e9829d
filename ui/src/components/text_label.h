#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include "theme/theme.h"

namespace tarvintel_ui::components {

// The height of one line of `font` that mixes Latin and Chinese text: the
// Chinese glyphs come from a fallback font that reaches higher and lower
// than the font's own metrics tell.
inline int text_line_height(const QFont& font) {
    return QFontMetrics(font).boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral("Ag汉字")).height();
}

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
