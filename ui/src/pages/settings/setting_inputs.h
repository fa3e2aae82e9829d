#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "store/settings.h"

// Reading the settings page's text inputs and writing stored values back
// into them. Every reader trims Unicode white space first.
namespace tarvintel_ui::pages::settings {

// 1.0 as "1", 13.0 as "13", else the shortest text that reads back as the
// same float (1.25, 0.9).
QString number_text(float value);

// A decimal float ("1.", ".9", "1e0", "inf", with an optional sign); none for
// anything else and for NaN.
std::optional<float> read_float_input(const QString& text);

// Decimal digits with an optional leading '+', at most 4294967295.
std::optional<uint32_t> read_days_input(const QString& text);

// The input's text trimmed, none when that is empty.
std::optional<std::string> read_optional_text(const QString& text);

// The theme radio group: 1 Light, 2 Dark, any other index System.
tarvintel_core::ThemePreference theme_from_index(int index);
int theme_index(tarvintel_core::ThemePreference theme);

}  // namespace tarvintel_ui::pages::settings
