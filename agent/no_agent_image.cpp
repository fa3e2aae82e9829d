// This build had no DEX compiler, so it carries no device agent.
#include "agent/image.h"

namespace tarvintel_core::agent {

std::optional<std::string_view> embedded_image() { return std::nullopt; }

}  // namespace tarvintel_core::agent
