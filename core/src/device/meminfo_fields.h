#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core {

// Calls `on_field(name, value)` for each "Name:  123 kB" line of
// /proc/meminfo, with the trimmed name and the first number after the colon;
// lines without a colon or a number are skipped.
template <class F>
void for_each_meminfo_field(std::string_view text, F&& on_field) {
    for (std::string_view line : text::split_lines(text)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::optional<uint64_t> value = numbers::parse_u64(unicode::first_word(line.substr(colon + 1)));
        if (!value) continue;
        on_field(unicode::trim(line.substr(0, colon)), *value);
    }
}

}  // namespace tarvintel_core
