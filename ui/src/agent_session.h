#pragma once

#include <string>

namespace tarvintel_ui {

// The running device agent of the active device, as the apps page hands it
// over: where it answers and the token it expects.
struct AgentSession {
    std::string base_url;
    std::string token;

    bool operator==(const AgentSession&) const = default;
};

}  // namespace tarvintel_ui
