#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Turning typed values into the values the program stores. The readers of a
// stored record (window_title_or_default, api_url_or_default,
// adb_path_override) are members of Settings, in settings.h.
namespace tarvintel_core {

// Within 0.8 to 1.5; NaN gives the default 1.0.
float clamp_font_scale(float value);
// Within 10 to 24; NaN gives the default 13.0.
float clamp_terminal_font_size(float value);
// At most 3650.
uint32_t clamp_history_days(uint32_t value);
// "#RRGGBB" in capitals from a trimmed "#rrggbb"; anything else gives none.
std::optional<std::string> normalize_accent(std::string_view text);

}  // namespace tarvintel_core
