#pragma once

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

// A plain-text label of `px` logical pixels in the colour of `role`: text
// from devices, files or users never turns into markup.
QLabel* text_label(const QString& text, int px, theme::TextRole role = theme::TextRole::Normal,
                   QWidget* parent = nullptr, const LabelOptions& options = {});

// The same text on one line that gives way when narrow: cut with "…", the
// whole text as tooltip.
ElidedLabel* elided_text_label(const QString& text, int px, theme::TextRole role = theme::TextRole::Normal,
                               QWidget* parent = nullptr, const QString& id = QString());

}  // namespace tarvintel_ui::components
