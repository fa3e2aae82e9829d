#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "store/settings.h"
#include "theme/palette.h"

class QObject;
class QWidget;

// Installs a Palette into the application: its QPalette and one style sheet
// built from it. Views take colours from there (palette roles, or the text
// roles and surfaces below), never from colour literals.
//
// QPalette roles as written by apply_palette:
//   Window background · WindowText, Text, ButtonText, ToolTipText foreground ·
//   Base, Button background · ToolTipBase card · AlternateBase, Midlight muted ·
//   PlaceholderText muted_foreground · Mid, Dark border · Highlight, Link accent ·
//   HighlightedText accent_foreground · LinkVisited accent_hover.
// Everything else (danger, ring, success, warning, input_border, radii) is
// read from current_palette().
namespace tarvintel_ui::theme {

enum class Mode { Light, Dark };

QColor to_qcolor(Rgb rgb);
QColor with_alpha(Rgb rgb, float alpha);

// A colour of the palette named by its field (&Palette::accent), so that it
// can be looked up again in whatever palette is current when it is drawn.
using Colour = Rgb Palette::*;
QColor colour(Colour field);
QColor colour(Colour field, float alpha);

// The palette last applied (the light ClassicBlue palette before that).
const Palette& current_palette();
Mode current_mode();

// Switches the application to `mode` and back to the platform's own colours,
// so that the following apply_palette overwrites them and not the reverse.
void set_theme_mode(Mode mode);

// The one theme change path: writes the palette into the application palette
// and style sheet, runs every follower (follow_palette) and repaints every
// widget.
void apply_palette(const Palette& palette);

// Runs `restyle` now and again after every apply_palette until `context` is
// destroyed. Whatever takes a palette colour outside the application style
// sheet and the palette roles (an inline style sheet, a label's pixmap)
// builds it in such a function, so that a theme change rebuilds it.
void follow_palette(QObject* context, std::function<void()> restyle);

// Resolves System through the system appearance, then set_theme_mode,
// build_palette and apply_palette.
void apply_theme(tarvintel_core::ThemePreference preference, tarvintel_core::Skin skin,
                 const std::optional<std::string>& accent);

// The system's light or dark appearance. Qt 6.4 has no colour-scheme query;
// the default judges the window colour of the palette the platform gave the
// application before any palette of ours was installed. Replaceable (tests);
// an empty function restores the default.
using AppearanceProbe = std::function<Mode()>;
void set_appearance_probe(AppearanceProbe probe);
Mode system_appearance();

// Left-to-right fade from `colour` at `alpha` to transparent (90 degrees),
// and the top-left to bottom-right blend of two opaque colours (135 degrees),
// both in the coordinates of the painted object (ObjectBoundingMode).
QLinearGradient fade_gradient(Rgb colour, float alpha);
QLinearGradient diagonal_gradient(Rgb a, Rgb b);

// Text colours for labels beyond the default text colour; stored as the
// dynamic property "textRole" that the style sheet matches.
enum class TextRole { Normal, Muted, Danger, Success, Warning, Accent };
void set_text_role(QWidget* widget, TextRole role);

// A button's style sheet variant ("primary", "danger", "ghost"; empty for the
// default look), restyled only when it changes.
void set_button_variant(QWidget* button, const QString& variant);

// Styles `widget` again after a dynamic property its style sheet matches has
// changed. A widget not yet polished is left alone: it is styled, with the
// new property, when first shown.
void restyle(QWidget* widget);

// Sets the widget's own style sheet unless it holds that text already: a new
// sheet polishes the widget again and lays out what holds it.
void set_style_sheet_if_changed(QWidget* widget, const QString& sheet);

// Sets the widget's font to `px` logical pixels.
void set_text_size(QWidget* widget, int px);

}  // namespace tarvintel_ui::theme
