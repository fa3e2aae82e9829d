#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agent/parse.h"
#include "agent/records.h"
#include "base/result.h"

// The desktop side of the device agent: its port and address, and HTTP/JSON
// to it once it runs (agent/deploy.h starts it). Every call blocks.
namespace tarvintel_core::agent {

inline constexpr uint16_t kFirstPort = 27183;
inline constexpr uint16_t kPortCount = 101;
// The session token reaches the agent in this environment variable
// (agent/deploy.h), and comes back with every request in this header.
inline constexpr const char* kTokenEnv = "TARVINTEL_AGENT_TOKEN";
inline constexpr const char* kTokenHeader = "X-Tarvintel-Token";

// The agent port of a device: FNV-1a of the serial, modulo 101, from 27183.
uint16_t port_for_serial(std::string_view serial);

// "http://127.0.0.1:PORT"
std::string base_url(uint16_t port);

Result<AgentHealth> health(const AgentSession& session);
Result<std::vector<AgentApp>> list_apps(const AgentSession& session);
Result<AgentAppDetails> app_details(const AgentSession& session, const std::string& package);
// The agent's output text (empty when it sent none).
Result<std::string> set_permission(const AgentSession& session, const std::string& package,
                                   const std::string& permission, bool grant);

}  // namespace tarvintel_core::agent
