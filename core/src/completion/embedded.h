#pragma once

#include <string_view>

#include "completion/library.h"

namespace tarvintel_core::specs {

// The gzip-compressed library document linked into the program.
std::string_view embedded_completion_gz();

// Decompresses and parses the embedded document, without the shared slot.
Result<SpecLibrary> load_embedded_library();

}  // namespace tarvintel_core::specs
