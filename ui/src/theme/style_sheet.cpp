/*
 * Builds the application's one style sheet from a Palette. Each rule is a QStringLiteral whose %N
 * slots are filled from palette colours, written as "#rrggbb", and from radii, written as whole
 * pixels. The rules are collected in order and joined, and order matters: of two rules with equal
 * specificity the later one wins, which the disabled button rules rely on.
 */
#include "theme/style_sheet.h"

#include <QStringList>

#include "theme/css_colour.h"
#include "theme/theme.h"

namespace tarvintel_ui::theme {
namespace {

// to_qcolor keeps only the low 24 bits and forces full opacity, and HexRgb omits alpha, so
// 0x123456 becomes "#123456" (lowercase); any translucent colour has to go through css_colour
// instead.
QString hex(Rgb rgb) { return to_qcolor(rgb).name(QColor::HexRgb); }

// The cast truncates toward zero, so a radius of 6.9 becomes "6px" and fractions are lost.
QString px(float value) { return QStringLiteral("%1px").arg(static_cast<int>(value)); }

}  // namespace

// The two radius strings are built once; every rule with a radius uses r or rl.
QString style_sheet(const Palette& p) {
    const QString r = px(p.radius);
    const QString rl = px(p.radius_large);
    QStringList rules;
    // These selectors match the "textRole" property that set_text_role writes; Normal writes an
    // empty string, which no rule matches, so such a label keeps the palette's text colour.
    rules << QStringLiteral("QLabel[textRole=\"muted\"] { color: %1; }").arg(hex(p.muted_foreground))
          << QStringLiteral("QLabel[textRole=\"danger\"] { color: %1; }").arg(hex(p.danger))
          << QStringLiteral("QLabel[textRole=\"success\"] { color: %1; }").arg(hex(p.success))
          << QStringLiteral("QLabel[textRole=\"warning\"] { color: %1; }").arg(hex(p.warning))
          << QStringLiteral("QLabel[textRole=\"accent\"] { color: %1; }").arg(hex(p.accent));
    // Muted is the only text role that plain text edits take.
    rules << QStringLiteral("QPlainTextEdit[textRole=\"muted\"] { color: %1; }").arg(hex(p.muted_foreground));

    // In the variant rules %1 fills both background and border-color, so the border blends into
    // the fill; the ghost disabled rule comes after the general disabled rule so a disabled ghost
    // button stays transparent instead of taking the muted surface.
    rules << QStringLiteral(
                 "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4;"
                 " padding: 4px 12px; }")
                 .arg(hex(p.background), hex(p.foreground), hex(p.border), r)
          << QStringLiteral("QPushButton:hover { background: %1; }").arg(hex(p.muted))
          << QStringLiteral("QPushButton[variant=\"primary\"] { background: %1; color: %2; border-color: %1; }")
                 .arg(hex(p.accent), hex(p.accent_foreground))
          << QStringLiteral("QPushButton[variant=\"primary\"]:hover { background: %1; border-color: %1; }")
                 .arg(hex(p.accent_hover))
          << QStringLiteral("QPushButton[variant=\"danger\"] { background: %1; color: %2; border-color: %1; }")
                 .arg(hex(p.danger), hex(p.danger_foreground))
          << QStringLiteral(
                 "QPushButton[variant=\"primary\"]:disabled, QPushButton[variant=\"danger\"]:disabled {"
                 " background: %1; color: %2; border-color: %3; }")
                 .arg(hex(p.muted), hex(p.muted_foreground), hex(p.border))
          << QStringLiteral("QPushButton[variant=\"ghost\"] { background: transparent; border-color: transparent; }")
          << QStringLiteral("QPushButton[variant=\"ghost\"]:hover { background: %1; }").arg(hex(p.muted))
          // Last, so that it wins over every variant: a disabled button of any
          // kind is a muted surface with muted text.
          << QStringLiteral(
                 "QPushButton:disabled, QPushButton[variant=\"primary\"]:disabled,"
                 " QPushButton[variant=\"danger\"]:disabled { background: %1; color: %2; border-color: %3; }")
                 .arg(hex(p.muted), hex(p.muted_foreground), hex(p.border))
          << QStringLiteral(
                 "QPushButton[variant=\"ghost\"]:disabled { background: transparent; border-color: transparent; }");

    // All input fields share one border, radius r and padding; the later QLineEdit rule then
    // overrides only the padding, and the focus rule replaces only the border colour with ring.
    rules << QStringLiteral(
                 "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
                 " border: 1px solid %1; border-radius: %2; padding: 3px 6px; background: %3; }")
                 .arg(hex(p.input_border), r, hex(p.background))
          // A line of the 12 px text with Chinese in it is 18 px high (the
          // Chinese font's ascent and descent): the field's line holds it whole.
          << QStringLiteral("QLineEdit { padding: 2px 6px; min-height: 18px; }")
          << QStringLiteral(
                 "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
                 " QDoubleSpinBox:focus, QComboBox:focus { border-color: %1; }")
                 .arg(hex(p.ring));

    // Cards use the large radius and toasts the small one; the metric rule sets no background of
    // its own, and its labels are white on transparent. The error bar is danger at 12% opacity,
    // written through css_colour because hex() would drop the alpha.
    rules << QStringLiteral("QFrame[surface=\"card\"] { background: %1; border: 1px solid %2; border-radius: %3; }")
                 .arg(hex(p.card), hex(p.border), rl)
          << QStringLiteral("QFrame[surface=\"metric\"] { border: none; border-radius: %1; }").arg(rl)
          << QStringLiteral("QFrame[surface=\"metric\"] QLabel { color: #FFFFFF; background: transparent; }")
          << QStringLiteral("QFrame[surface=\"error-bar\"] { background: %1; border: none; border-radius: %2; }")
                 .arg(css_colour(with_alpha(p.danger, 0.12f)), rl)
          << QStringLiteral("QFrame[surface=\"error-bar\"] QLabel { color: %1; background: transparent; }")
                 .arg(hex(p.danger))
          << QStringLiteral("QFrame[surface=\"toast\"] { background: %1; border: 1px solid %2; border-radius: %3; }")
                 .arg(hex(p.card), hex(p.border), r)
          << QStringLiteral("QFrame[surface=\"toast\"] QLabel { color: %1; background: transparent; }")
                 .arg(hex(p.foreground))
          << QStringLiteral("QFrame[surface=\"toast\"] QLabel[textRole=\"danger\"] { color: %1; }").arg(hex(p.danger));
    // Tooltips keep the palette they were first shown with unless the sheet
    // colours them.
    rules << QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; padding: 2px 4px; }")
                 .arg(hex(p.card), hex(p.foreground), hex(p.border));
    // The rules keep the order they were added in, one per line.
    return rules.join(QLatin1Char('\n'));
}

}  // namespace tarvintel_ui::theme
