#pragma once

#include <QApplication>
#include <QFont>
#include <QStringList>

// The program's text is Chinese with Latin names and numbers among it. The
// platform's default family usually has no Chinese glyphs, so every label
// would fall back, per character, to whichever Chinese face fontconfig sorts
// first; under a C or English locale that is the Japanese face of the CJK
// collection, which draws several characters in their Japanese forms, and
// each text size then loads two faces instead of one. The Simplified Chinese
// faces named here carry the Latin letters too; the platform's family stays
// behind them for a system that has none of them.
namespace tarvintel_ui::theme {

inline QStringList app_font_families(const QFont& platform_font) {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
            QStringLiteral("WenQuanYi Micro Hei"), platform_font.family()};
}

// Before any widget is made: the widgets take their font from here.
inline void apply_app_font() {
    QFont font = QApplication::font();
    font.setFamilies(app_font_families(font));
    QApplication::setFont(font);
}

}  // namespace tarvintel_ui::theme
