#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include "theme/theme.h"

namespace tarvintel_ui::components {

class ElidedLabel;

// A size for labels that keep the font they inherit.
inline constexpr int kInheritedTextSize = 0;

// What a text label may carry beyond its text, size and colour.
struct LabelOptions {
    QString id = {};    // its objectName; none when empty
    bool wrap = false;  // breaks into lines at the width it is given
};

// The height of one line of `font` that mixes Latin and Chinese text: the
// Chinese glyphs come from a fallback font that reaches higher and lower
// than the font's own metrics tell.
inline int text_line_height(const QFont& font) {
    return QFontMetrics(font).boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral("Ag汉字")).height();
}

// A plain-text label of `px` logical pixels in the colour of `role`: text
// from devices, files or users never turns into markup.
QLabel* text_label(const QString& text, int px, theme::TextRole role = theme::TextRole::Normal,
                   QWidget* parent = nullptr, const LabelOptions& options = {});

// The same text on one line that gives way when narrow: cut with "…", the
// whole text as tooltip.
ElidedLabel* elided_text_label(const QString& text, int px, theme::TextRole role = theme::TextRole::Normal,
                               QWidget* parent = nullptr, const QString& id = QString());

}  // namespace tarvintel_ui::components
