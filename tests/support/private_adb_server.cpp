/*
 * Runs the installed adb against a server of its own. The constructor picks a free loopback port
 * and points ANDROID_ADB_SERVER_PORT at it, and points HOME and TMPDIR at a temporary folder.
 * start() launches the server and moves to new ports when needed. The destructor kills that
 * server.
 */
#include "private_adb_server.h"

#include <chrono>
#include <filesystem>

#include "adb/runner.h"
#include "free_port.h"

namespace tarvintel_test {

namespace {
// Returns the first of two fixed paths that is a regular file, or empty when neither is; the
// destructor checks for empty before it runs adb.
std::string installed_adb() {
    for (const char* candidate : {"/usr/bin/adb", "/usr/lib/android-sdk/platform-tools/adb"})
        if (std::filesystem::is_regular_file(candidate)) return candidate;
    return {};
}
}  // namespace

// The order of the declarations, not of this list, decides construction: home_ comes before
// home_env_ and tmp_env_, so its folder exists when they read its path.
PrivateAdbServer::PrivateAdbServer()
    : adb_(installed_adb()),
      port_(free_loopback_port()),
      port_env_(std::in_place, "ANDROID_ADB_SERVER_PORT", std::to_string(port_)),
      home_env_("HOME", home_.path().string()),
      tmp_env_("TMPDIR", home_.path().string()) {}

bool PrivateAdbServer::start() {
    if (started_) return true;
    constexpr int kPorts = 5;
    // A port that was free when it was chosen can be taken before adb binds it, so up to five
    // ports are tried.
    for (int attempt = 0; attempt < kPorts; ++attempt) {
        if (attempt > 0) {
            port_ = free_loopback_port();
            // The old ScopedEnv restores the earlier value before the new one sets the variable to
            // the new port.
            port_env_.reset();
            port_env_.emplace("ANDROID_ADB_SERVER_PORT", std::to_string(port_));
        }
        auto started = tarvintel_core::run_adb(adb_, {"start-server"}, std::chrono::seconds(30));
        if (!started.ok()) {
            error_ = started.error().fmt();
            return false;
        }
        error_ = started->combined_text();
        // adb says so when it started a server; silence means one was there.
        if (started->exit_code == 0 && error_.find("daemon started successfully") != std::string::npos) {
            started_ = true;
            return true;
        }
        const bool port_taken = error_.find("Address already in use") != std::string::npos;
        // Any other failure ends the attempts. A zero exit without the startup line means a server
        // already answered on that port, so the loop tries a new one.
        if (started->exit_code != 0 && !port_taken) return false;
    }
    return false;
}

PrivateAdbServer::~PrivateAdbServer() {
    if (!adb_.empty()) {
        auto r = tarvintel_core::run_adb(adb_, {"kill-server"}, std::chrono::seconds(10));
        (void)r;
    }
}

}  // namespace tarvintel_test
