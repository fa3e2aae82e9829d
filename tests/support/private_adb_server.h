#pragma once

#include <optional>
#include <string>

#include "test_env.h"

namespace tarvintel_test {

// Debian's real adb with its server on a private loopback port and a private
// HOME; the server is killed when this goes out of scope. Any adb command
// starts the server; start() does it at once and makes sure it is this one's.
class PrivateAdbServer {
public:
    PrivateAdbServer();
    ~PrivateAdbServer();
    PrivateAdbServer(const PrivateAdbServer&) = delete;
    PrivateAdbServer& operator=(const PrivateAdbServer&) = delete;

    // Path of the adb binary, or empty when adb is not installed.
    const std::string& adb() const { return adb_; }
    uint16_t port() const { return port_; }

    // Starts the server. When its port was taken since it was chosen, or
    // another test's server answers there, it moves to a fresh port (and
    // ANDROID_ADB_SERVER_PORT with it) and tries again. False when it could
    // not start; error() then holds adb's words. Called before any other adb
    // command, which would start the server itself.
    bool start();
    const std::string& error() const { return error_; }

private:
    std::string adb_;
    uint16_t port_;
    TempDir home_;
    std::optional<ScopedEnv> port_env_;
    std::string error_;
    bool started_ = false;
    ScopedEnv home_env_;
    ScopedEnv tmp_env_;
};

}  // namespace tarvintel_test
