#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "agent/client.h"
#include "base/result.h"

// Deploying the device agent over adb: push its image, start it with a
// fresh token, forward its port, wait until it answers; and stopping it.
// Every call blocks.
namespace tarvintel_core::agent {

inline constexpr const char* kRemoteDexPath = "/data/local/tmp/morvel-agent.dex";
inline constexpr const char* kRemoteDir = "/data/local/tmp";
inline constexpr const char* kRemoteLogPath = "/data/local/tmp/agent.log";
inline constexpr const char* kMainClass = "com.morvelquandis.tarvintel.agent.AgentMain";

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

}  // namespace tarvintel_core::agent
