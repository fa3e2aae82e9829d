#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "completion/library.h"

// Readers of single command descriptions held as JSON trees. The library
// document itself is read by parse_library from a stream of events; both
// follow the same rules.
namespace tarvintel_core::specs {

// Reads "name", "description", "subcommands" and "options"; any other form
// of these counts as absent. A subcommand named by an array of names takes
// the first of them.
SpecNode parse_node(const nlohmann::json& node);

// An option with at least one name (a string or an array of strings), or
// none.
std::optional<SpecOption> parse_option(const nlohmann::json& option);

}  // namespace tarvintel_core::specs
