#pragma once

#include <optional>
#include <string_view>

#include "completion/library.h"

namespace tarvintel_core::specs {

// Builds the library from a gzip member while it is still being inflated:
// one thread inflates, this one cuts the text into its top-level members
// as they arrive, and a few more read the members side by side. Gives none on any fault (damaged data, bad JSON, a
// size other than the trailer announces); the caller then reads the
// document the plain way, which describes the fault.
std::optional<SpecLibrary> build_while_inflating(std::string_view compressed);

}  // namespace tarvintel_core::specs
