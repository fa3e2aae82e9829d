#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Column splitting for tabular device output ("ls -la", "ps"): columns are
// separated by runs of blank, tab, line feed, form feed or carriage return.
namespace tarvintel_core::columns {

bool is_column_space(char c);

// Stores up to `max` columns of `line` in `out` (views into `line`) and
// returns how many it stored.
size_t split(std::string_view line, std::string_view* out, size_t max);

// Every column of `line`.
std::vector<std::string_view> split_all(std::string_view line);

}  // namespace tarvintel_core::columns
