#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/apps.h"

namespace tarvintel_core::agent {

// What the desktop keeps while an agent is in use: where it answers, and the
// token it demands of every request.
struct AgentSession {
    std::string base_url;  // "http://127.0.0.1:PORT"
    std::string token;

    bool operator==(const AgentSession&) const = default;
};

// The readiness answer; only a successful read matters.
struct AgentHealth {
    uint32_t api = 0;
    std::optional<std::string> model;
    std::optional<std::string> release;
    std::optional<uint32_t> sdk;

    bool operator==(const AgentHealth&) const = default;
};

struct AgentApp {
    std::string package;
    std::optional<std::string> label;
    std::optional<std::string> version_name;
    std::optional<uint64_t> version_code;
    bool is_system = false;
    std::optional<std::string> icon;  // Base64 of a PNG

    bool operator==(const AgentApp&) const = default;
};

struct AgentAppDetails {
    std::string package;
    std::optional<std::string> version_name;
    std::optional<uint64_t> version_code;
    std::optional<uint32_t> uid;
    std::vector<apps::PermissionState> permissions;

    bool operator==(const AgentAppDetails&) const = default;
};

}  // namespace tarvintel_core::agent
