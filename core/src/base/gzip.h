#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvintel_core {

// The size the member's trailer announces (modulo 4 GiB); 0 when too short
// to be a member. Only a hint: the trailer may lie.
size_t gzip_announced_size(std::string_view compressed);

// Decompresses one gzip member. A damaged or truncated member is an Io error
// with zlib's description.
Result<std::string> gunzip(std::string_view compressed);

}  // namespace tarvintel_core
