/*
 * Keeps one process-wide theme state: the current palette and mode, an optional appearance probe,
 * the platform's original palette and a notifier. apply_theme resolves the mode. set_theme_mode
 * installs ProgramStyle and the focus ring once and resets the application to the platform
 * palette. apply_palette then writes the QPalette and style sheet, signals every follower
 * registered through follow_palette and repaints the top-level windows. The platform palette is
 * captured before anything replaces it, and the helpers re-polish widgets after changing the
 * dynamic properties the style sheet matches.
 */
#include "theme/theme.h"

#include "theme/focus_ring.h"
#include "theme/program_style.h"
#include "theme/style_sheet.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace tarvintel_ui::theme {
namespace {

using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

// Carries the theme change to the followers; a follower's connection ends
// with its context object.
class PaletteNotifier : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// Until the first apply, the palette is light ClassicBlue with no custom accent; style_installed
// keeps the style from being installed twice.
struct ThemeState {
    Palette palette = build_palette(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    Mode mode = Mode::Light;
    AppearanceProbe probe;
    std::optional<QPalette> platform_palette;
    PaletteNotifier notifier;
    bool style_installed = false;
};

ThemeState& state() {
    static ThemeState s;
    return s;
}

// The palette the platform gave the application, captured before we first
// replace it.
const QPalette& platform_palette() {
    ThemeState& s = state();
    // Only the first call copies the application palette; later calls return that copy even after
    // setPalette has replaced the live palette.
    if (!s.platform_palette) s.platform_palette = QApplication::palette();
    return *s.platform_palette;
}

// Lightness runs from 0 to 255: a window colour with lightness 40 counts as Dark, one with 200 as
// Light.
Mode judge_platform_palette() {
    return platform_palette().color(QPalette::Window).lightness() < 128 ? Mode::Dark : Mode::Light;
}

// The All group writes the Active, Inactive and Disabled groups in one call.
void set_colour(QPalette& qp, QPalette::ColorRole role, const QColor& colour) {
    qp.setColor(QPalette::All, role, colour);
}

QPalette to_qpalette(const Palette& p) {
    // Starting from the live palette keeps every role not written below; after set_theme_mode,
    // that live palette is the platform's.
    QPalette qp = QApplication::palette();
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText}) {
        set_colour(qp, role, to_qcolor(p.foreground));
    }
    set_colour(qp, QPalette::Window, to_qcolor(p.background));
    set_colour(qp, QPalette::Base, to_qcolor(p.background));
    set_colour(qp, QPalette::Button, to_qcolor(p.background));
    set_colour(qp, QPalette::ToolTipBase, to_qcolor(p.card));
    set_colour(qp, QPalette::AlternateBase, to_qcolor(p.muted));
    set_colour(qp, QPalette::Midlight, to_qcolor(p.muted));
    set_colour(qp, QPalette::Light, to_qcolor(p.muted));
    set_colour(qp, QPalette::PlaceholderText, to_qcolor(p.muted_foreground));
    set_colour(qp, QPalette::Mid, to_qcolor(p.border));
    set_colour(qp, QPalette::Dark, to_qcolor(p.border));
    set_colour(qp, QPalette::Highlight, to_qcolor(p.accent));
    set_colour(qp, QPalette::Link, to_qcolor(p.accent));
    set_colour(qp, QPalette::HighlightedText, to_qcolor(p.accent_foreground));
    set_colour(qp, QPalette::LinkVisited, to_qcolor(p.accent_hover));
    // This must follow the All writes above, or they would overwrite the muted disabled text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        qp.setColor(QPalette::Disabled, role, to_qcolor(p.muted_foreground));
    }
    return qp;
}

const char* text_role_name(TextRole role) {
    switch (role) {
    case TextRole::Muted: return "muted";
    case TextRole::Danger: return "danger";
    case TextRole::Success: return "success";
    case TextRole::Warning: return "warning";
    case TextRole::Accent: return "accent";
    case TextRole::Normal: break;
    }
    // Normal yields an empty name, which no style sheet selector matches.
    return "";
}

}  // namespace

// The mask keeps the low 24 bits and forces opaque alpha: 0x12345678 becomes opaque 0x345678.
QColor to_qcolor(Rgb rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (rgb & 0xFFFFFFu))); }

QColor with_alpha(Rgb rgb, float alpha) {
    QColor c = to_qcolor(rgb);
    c.setAlphaF(alpha);
    return c;
}

// The member pointer is read from whichever palette is current at the time of the call, so a
// stored &Palette::accent follows later theme changes.
QColor colour(Colour field) { return to_qcolor(current_palette().*field); }

QColor colour(Colour field, float alpha) { return with_alpha(current_palette().*field, alpha); }

const Palette& current_palette() { return state().palette; }
Mode current_mode() { return state().mode; }

void set_theme_mode(Mode mode) {
    // Called only for its side effect of capturing the platform palette before the first
    // setPalette.
    platform_palette();
    if (!state().style_installed) {
        // Fusion draws every control from the palette, so both bases look alike
        // on every desktop.
        QApplication::setStyle(new ProgramStyle);
        install_focus_ring();
        state().style_installed = true;
    }
    // Resets to the platform colours so that to_qpalette in the following apply_palette builds on
    // them rather than on the previous theme.
    QApplication::setPalette(platform_palette());
    state().mode = mode;
}

void apply_palette(const Palette& palette) {
    // Captures the platform palette here too, in case apply_palette runs without set_theme_mode
    // first.
    platform_palette();
    state().palette = palette;
    QApplication::setPalette(to_qpalette(palette));
    // With only a core or GUI application there is no QApplication, so no style sheet is set.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(style_sheet(palette));
    }
    emit state().notifier.changed();
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->update();
}

void apply_theme(ThemePreference preference, Skin skin, const std::optional<std::string>& accent) {
    // Any preference other than Dark or System is treated as Light; build_palette only ever
    // receives Light or Dark.
    Mode mode = Mode::Light;
    if (preference == ThemePreference::Dark) mode = Mode::Dark;
    if (preference == ThemePreference::System) mode = system_appearance();
    set_theme_mode(mode);
    apply_palette(build_palette(mode == Mode::Dark ? ThemePreference::Dark : ThemePreference::Light, skin, accent));
}

void follow_palette(QObject* context, std::function<void()> restyle) {
    // Runs once right away for the current palette; because context is the receiver, Qt drops the
    // connection when context is destroyed.
    restyle();
    QObject::connect(&state().notifier, &PaletteNotifier::changed, context, std::move(restyle));
}

void set_appearance_probe(AppearanceProbe probe) { state().probe = std::move(probe); }

Mode system_appearance() {
    const AppearanceProbe& probe = state().probe;
    // An empty probe falls back to judging the captured platform palette.
    return probe ? probe() : judge_platform_palette();
}

QLinearGradient fade_gradient(Rgb colour, float alpha) {
    // In ObjectBoundingMode, (0,0) to (1,0) spans the painted object's width, going from alpha at
    // the left edge to fully transparent at the right.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, with_alpha(colour, alpha));
    g.setColorAt(1, with_alpha(colour, 0.0f));
    return g;
}

QLinearGradient diagonal_gradient(Rgb a, Rgb b) {
    QLinearGradient g(0, 0, 1, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, to_qcolor(a));
    g.setColorAt(1, to_qcolor(b));
    return g;
}

void set_text_role(QWidget* widget, TextRole role) {
    const QString name = QString::fromLatin1(text_role_name(role));
    // A widget without the property gives an empty string too; the isValid check keeps Normal from
    // returning early there, so the empty role is still written.
    if (widget->property("textRole").toString() == name && widget->property("textRole").isValid()) return;
    widget->setProperty("textRole", name);
    restyle(widget);
}

void set_style_sheet_if_changed(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

void set_button_variant(QWidget* button, const QString& variant) {
    // An absent property reads as empty, so an empty variant on a plain button returns here;
    // otherwise an empty variant removes the property.
    if (button->property("variant").toString() == variant) return;
    button->setProperty("variant", variant.isEmpty() ? QVariant() : QVariant(variant));
    restyle(button);
}

void restyle(QWidget* widget) {
    // unpolish followed by polish makes the style evaluate the selectors again against the new
    // property values.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void set_text_size(QWidget* widget, int px) {
    // Only the pixel size changes; family, weight and other font attributes are kept.
    QFont font = widget->font();
    font.setPixelSize(px);
    widget->setFont(font);
}

}  // namespace tarvintel_ui::theme

#include "theme.moc"
