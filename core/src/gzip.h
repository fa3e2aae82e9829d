#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace tarvintel_core {

// Decompresses one gzip member. A damaged or truncated member is an Io error
// with zlib's description.
Result<std::string> gunzip(std::string_view compressed);

}  // namespace tarvintel_core
