#pragma once

#include <string>

#include "test_env.h"

namespace tarvintel_test {

// Debian's real adb with its server on a private loopback port and a private
// HOME; the server is killed when this goes out of scope.
class PrivateAdbServer {
public:
    PrivateAdbServer();
    ~PrivateAdbServer();
    PrivateAdbServer(const PrivateAdbServer&) = delete;
    PrivateAdbServer& operator=(const PrivateAdbServer&) = delete;

    // Path of the adb binary, or empty when adb is not installed.
    const std::string& adb() const { return adb_; }
    uint16_t port() const { return port_; }

private:
    std::string adb_;
    uint16_t port_;
    TempDir home_;
    ScopedEnv port_env_;
    ScopedEnv home_env_;
    ScopedEnv tmp_env_;
};

}  // namespace tarvintel_test
