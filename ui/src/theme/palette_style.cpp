#include "theme/palette_style.h"

#include <QRegularExpression>
#include <QWidget>

#include <cmath>

#include "theme/css_colour.h"
#include "theme/theme.h"

namespace tarvintel_ui::theme {
namespace {

constexpr const char* kSheetProperty = "paletteStyleSheet";

std::optional<Colour> field_named(const QString& name) {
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
    for (const auto& [field_name, field] : fields) {
        if (name == QLatin1String(field_name)) return field;
    }
    return std::nullopt;
}

// `top` at `alpha` opacity laid over the opaque `below`.
QColor composed(Rgb top, float alpha, Rgb below) {
    const QColor t = to_qcolor(top);
    const QColor b = to_qcolor(below);
    const auto mix = [alpha](int over, int under) {
        return static_cast<int>(
            std::lround(static_cast<float>(over) * alpha + static_cast<float>(under) * (1 - alpha)));
    };
    return {mix(t.red(), b.red()), mix(t.green(), b.green()), mix(t.blue(), b.blue())};
}

}  // namespace

QString fill_palette(const QString& sheet, const Palette& palette) {
    static const QRegularExpression name(QStringLiteral(R"(\{([a-z_]+)(?:@([0-9.]+))?(?: over ([a-z_]+))?\})"));
    QString result;
    qsizetype from = 0;
    for (auto it = name.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<Colour> field = field_named(match.captured(1));
        const bool over = !match.captured(3).isEmpty();
        const std::optional<Colour> below = over ? field_named(match.captured(3)) : std::nullopt;
        if (!field || (over && !below)) continue;
        const float alpha = match.captured(2).isEmpty() ? 1.0f : match.captured(2).toFloat();
        result += sheet.mid(from, match.capturedStart() - from);
        result += below ? composed(palette.*(*field), alpha, palette.*(*below)).name(QColor::HexRgb)
                        : css_colour(with_alpha(palette.*(*field), alpha));
        from = match.capturedEnd();
    }
    result += sheet.mid(from);
    return result;
}

void set_palette_style_sheet(QWidget* widget, const QString& sheet) {
    const bool following = widget->property(kSheetProperty).isValid();
    widget->setProperty(kSheetProperty, sheet);
    const auto restyle = [widget] {
        widget->setStyleSheet(fill_palette(widget->property(kSheetProperty).toString(), current_palette()));
    };
    if (following) {
        restyle();
    } else {
        follow_palette(widget, restyle);
    }
}

}  // namespace tarvintel_ui::theme
