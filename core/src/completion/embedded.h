#pragma once

#include <string_view>

#include "completion/library.h"

namespace tarvintel_core::specs {

// The library image linked into the program (see image.h).
std::string_view embedded_completion_image();

// Indexes the embedded image, without the shared slot.
Result<SpecLibrary> load_embedded_library();

}  // namespace tarvintel_core::specs
