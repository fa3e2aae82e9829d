/*
 * Converts between the values stored in settings and the text shown in the settings inputs. It
 * formats floats, parses floats and day counts, trims optional text, and maps the theme radio
 * index both ways.
 */
#include "pages/settings/setting_inputs.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/numbers.h"

namespace tarvintel_ui::pages::settings {

using tarvintel_core::ThemePreference;

// A whole value is printed through int64_t, so 13.0 gives "13". Values at or beyond the int64_t
// range are clamped first, since that conversion would otherwise be undefined. Infinity gives inf
// - inf = NaN, which is not 0, so it falls to to_chars like fractions do. to_chars writes the
// shortest text that reads back as the same float, e.g. 1.25f gives "1.25". If it fails,
// QString::number is used.
QString number_text(float value) {
    if (value - std::trunc(value) == 0.0f) {
        const double whole = static_cast<double>(value);
        constexpr double kMax = static_cast<double>(std::numeric_limits<int64_t>::max());
        if (whole >= kMax) return QString::number(std::numeric_limits<int64_t>::max());
        if (whole <= -kMax) return QString::number(std::numeric_limits<int64_t>::min());
        return QString::number(static_cast<int64_t>(whole));
    }
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return QString::number(static_cast<double>(value));
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

std::optional<float> read_float_input(const QString& text) {
    const std::optional<float> value = tarvintel_core::numbers::parse_f32(text.trimmed().toStdString());
    // NaN is refused here, but an infinity passes through.
    if (!value || std::isnan(*value)) return std::nullopt;
    return value;
}

std::optional<uint32_t> read_days_input(const QString& text) {
    return tarvintel_core::numbers::parse_u32(text.trimmed().toStdString());
}

std::optional<std::string> read_optional_text(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

// Any index other than 1 or 2 gives System, including -1 when no radio is checked.
ThemePreference theme_from_index(int index) {
    if (index == 1) return ThemePreference::Light;
    if (index == 2) return ThemePreference::Dark;
    return ThemePreference::System;
}

int theme_index(ThemePreference theme) {
    switch (theme) {
    case ThemePreference::Light: return 1;
    case ThemePreference::Dark: return 2;
    case ThemePreference::System: break;
    }
    return 0;
}

}  // namespace tarvintel_ui::pages::settings
