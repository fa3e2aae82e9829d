#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/parse.h"
#include "agent/records.h"
#include "base/result.h"

// The desktop side of the device agent: deploy it over adb, forward its port,
// and talk HTTP/JSON to it. Every call blocks.
namespace tarvintel_core::agent {

inline constexpr uint16_t kFirstPort = 27183;
inline constexpr uint16_t kPortCount = 101;
inline constexpr const char* kRemoteDexPath = "/data/local/tmp/morvel-agent.dex";
inline constexpr const char* kRemoteDir = "/data/local/tmp";
inline constexpr const char* kRemoteLogPath = "/data/local/tmp/agent.log";
inline constexpr const char* kMainClass = "com.morvelquandis.tarvintel.agent.AgentMain";
// The session token reaches the agent in this environment variable, and
// comes back with every request in this header.
inline constexpr const char* kTokenEnv = "TARVINTEL_AGENT_TOKEN";
inline constexpr const char* kTokenHeader = "X-Tarvintel-Token";

// The agent port of a device: FNV-1a of the serial, modulo 101, from 27183.
uint16_t port_for_serial(std::string_view serial);

// "http://127.0.0.1:PORT"
std::string base_url(uint16_t port);

// 128 random bits from the system, as 32 lower-case hexadecimal digits.
Result<std::string> make_token();

// What agent::start can be told in tests.
struct StartOptions {
    // The bytes to push; none uses the image built into this program.
    std::optional<std::string> image;
    // The readiness probe; none uses agent::health.
    std::function<Result<AgentHealth>(const AgentSession&)> probe;
    std::chrono::milliseconds ready_limit{20'000};
    std::chrono::milliseconds poll_interval{500};
};

// Stops any agent already on the device, pushes and starts a new one with a
// fresh token, forwards its port and waits until it answers.
Result<AgentSession> start(const std::string& adb_path, const std::string& serial);
Result<AgentSession> start(const std::string& adb_path, const std::string& serial, const StartOptions& options);

// Removes the forward and kills the agent; failures are ignored.
void stop(const std::string& adb_path, const std::string& serial);

Result<AgentHealth> health(const AgentSession& session);
Result<std::vector<AgentApp>> list_apps(const AgentSession& session);
Result<AgentAppDetails> app_details(const AgentSession& session, const std::string& package);
// The agent's output text (empty when it sent none).
Result<std::string> set_permission(const AgentSession& session, const std::string& package,
                                   const std::string& permission, bool grant);

}  // namespace tarvintel_core::agent
