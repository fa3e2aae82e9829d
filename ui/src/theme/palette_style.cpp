/*
 * Replaces brace-delimited palette names in a style sheet with colours and keeps widgets' sheets
 * current. fill_palette walks every '{' and lets read_colour_name parse a name, an alpha and an
 * optional " over " field. It looks the fields up in field_named and writes either an opaque blend
 * or a colour with alpha; anything that does not parse is copied unchanged.
 * set_palette_style_sheet stores the raw sheet in a widget property that the restyle reads each
 * time, so the sheet can be swapped without registering another follower.
 */
#include "theme/palette_style.h"

#include <QWidget>

#include <cmath>
#include <optional>

#include "theme/css_colour.h"
#include "theme/theme.h"

namespace tarvintel_ui::theme {
namespace {

// Holds the unfilled sheet; whether it is set also shows that the widget already follows the
// palette.
constexpr const char* kSheetProperty = "paletteStyleSheet";

std::optional<Colour> field_named(QStringView name) {
    static const std::pair<const char*, Colour> fields[] = {
        {"background", &Palette::background},
        {"foreground", &Palette::foreground},
        {"card", &Palette::card},
        {"muted", &Palette::muted},
        {"muted_foreground", &Palette::muted_foreground},
        {"border", &Palette::border},
        {"input_border", &Palette::input_border},
        {"accent", &Palette::accent},
        {"accent_hover", &Palette::accent_hover},
        {"accent_foreground", &Palette::accent_foreground},
        {"danger", &Palette::danger},
        {"ring", &Palette::ring},
        {"success", &Palette::success},
        {"warning", &Palette::warning},
        // A segmented choice (tabs side by side on one track): the track, the
        // chosen segment and its text. The chosen one is filled, as on the
        // dark base the page colour would read as a gap.
        {"segment_track", &Palette::muted},
        {"segment_selected", &Palette::accent},
        {"segment_selected_foreground", &Palette::accent_foreground},
    };
    // Linear search by exact name; several names may point at the same field.
    for (const auto& [field_name, field] : fields) {
        if (name == QLatin1String(field_name)) return field;
    }
    return std::nullopt;
}

// "{field}", "{field@alpha}" or "{field@alpha over other}" at `open`: the
// parts and where the name ends. Anything else (a rule's own braces) is no
// name.
struct ColourName {
    QStringView field;
    QStringView alpha;
    QStringView over;
    qsizetype end = 0;
};

std::optional<ColourName> read_colour_name(const QString& sheet, qsizetype open) {
    const QStringView text(sheet);
    qsizetype at = open + 1;
    const auto take = [&](auto accepts) {
        const qsizetype first = at;
        while (at < text.size() && accepts(text[at])) ++at;
        return text.mid(first, at - first);
    };
    // Names are lowercase letters and underscores only, so "{ border }" or "{Border}" is no name
    // and stays as written.
    const auto is_name = [](QChar c) { return (c >= u'a' && c <= u'z') || c == u'_'; };
    const auto is_number = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
    ColourName name;
    name.field = take(is_name);
    if (name.field.isEmpty()) return std::nullopt;
    if (at < text.size() && text[at] == u'@') {
        ++at;
        name.alpha = take(is_number);
        if (name.alpha.isEmpty()) return std::nullopt;
    }
    // " over " must have exactly one blank on each side.
    if (text.mid(at).startsWith(u" over ")) {
        at += 6;
        name.over = take(is_name);
        if (name.over.isEmpty()) return std::nullopt;
    }
    // A name not closed at once by '}', such as "{border;" or the body of a rule, is rejected.
    if (at >= text.size() || text[at] != u'}') return std::nullopt;
    name.end = at + 1;
    return name;
}

// `top` at `alpha` opacity laid over the opaque `below`.
QColor composed(Rgb top, float alpha, Rgb below) {
    const QColor t = to_qcolor(top);
    const QColor b = to_qcolor(below);
    // Per channel over × alpha + under × (1 − alpha), rounded: 200 over 100 at 0.5 gives 150.
    const auto mix = [alpha](int over, int under) {
        return static_cast<int>(
            std::lround(static_cast<float>(over) * alpha + static_cast<float>(under) * (1 - alpha)));
    };
    // The result is opaque, since the blend already accounts for the alpha.
    return {mix(t.red(), b.red()), mix(t.green(), b.green()), mix(t.blue(), b.blue())};
}

}  // namespace

QString fill_palette(const QString& sheet, const Palette& palette) {
    QString result;
    qsizetype from = 0;
    // The next search starts just after this '{', so a brace inside a rejected span is still
    // tried.
    for (qsizetype open = sheet.indexOf(u'{'); open >= 0; open = sheet.indexOf(u'{', open + 1)) {
        const std::optional<ColourName> name = read_colour_name(sheet, open);
        if (!name) continue;
        const std::optional<Colour> field = field_named(name->field);
        const std::optional<Colour> below = name->over.isEmpty() ? std::nullopt : field_named(name->over);
        // A known field with an unknown "over" name is left as written, not drawn without the
        // blend.
        if (!field || (!name->over.isEmpty() && !below)) continue;
        const float alpha = name->alpha.isEmpty() ? 1.0f : name->alpha.toFloat();
        // Copies the text since the last replacement, then the colour in place of the name: "1px
        // solid {border}" keeps "1px solid " and puts the border colour after it.
        result += QStringView(sheet).mid(from, open - from);
        result += below ? composed(palette.*(*field), alpha, palette.*(*below)).name(QColor::HexRgb)
                        : css_colour(with_alpha(palette.*(*field), alpha));
        from = name->end;
    }
    result += QStringView(sheet).mid(from);
    return result;
}

void set_palette_style_sheet(QWidget* widget, const QString& sheet) {
    // Checked before the property is set, so it tells whether an earlier call already registered a
    // follower.
    const bool following = widget->property(kSheetProperty).isValid();
    widget->setProperty(kSheetProperty, sheet);
    const auto restyle = [widget] {
        widget->setStyleSheet(fill_palette(widget->property(kSheetProperty).toString(), current_palette()));
    };
    if (following) {
        // Already following: only the new sheet needs filling now, and the registered restyle
        // reads the property, so later theme changes use the new sheet too.
        restyle();
    } else {
        follow_palette(widget, restyle);
    }
}

}  // namespace tarvintel_ui::theme
