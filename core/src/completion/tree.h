#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "completion/library.h"

namespace tarvintel_core::specs {

// A library while it is put together: command name to its specification.
// Once finished it is written as an image (image.h), which SpecLibrary reads.
using SpecTree = std::unordered_map<std::string, SpecNode>;

// Reads a library document into a tree, by the rules of parse_library.
Result<SpecTree> parse_tree(std::string_view json_text);

}  // namespace tarvintel_core::specs
