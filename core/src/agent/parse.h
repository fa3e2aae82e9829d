#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/records.h"
#include "base/result.h"

// Reading the device agent's JSON answers. Each answer must be one JSON
// value; an "ok" of false turns it into the agent's error.
namespace tarvintel_core::agent {

Result<AgentHealth> parse_health(std::string_view body);
Result<std::vector<AgentApp>> parse_apps(std::string_view body);
Result<AgentAppDetails> parse_app_details(std::string_view body);
// The "output" text of a permission change (empty when it has none).
Result<std::string> parse_permission_output(std::string_view body);

// The request body of a permission change: {"pkg":..,"perm":..,"grant":..}.
std::string permission_request(const std::string& package, const std::string& permission, bool grant);

// PNG bytes from an icon text (plain Base64, or a data URL); none when
// empty or not valid Base64.
std::optional<std::string> decode_icon(std::string_view icon_text);

}  // namespace tarvintel_core::agent
