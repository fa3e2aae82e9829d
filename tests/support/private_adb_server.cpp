#include "private_adb_server.h"

#include <chrono>
#include <filesystem>

#include "adb/runner.h"
#include "free_port.h"

namespace tarvintel_test {

namespace {
std::string installed_adb() {
    for (const char* candidate : {"/usr/bin/adb", "/usr/lib/android-sdk/platform-tools/adb"})
        if (std::filesystem::is_regular_file(candidate)) return candidate;
    return {};
}
}  // namespace

PrivateAdbServer::PrivateAdbServer()
    : adb_(installed_adb()),
      port_(free_loopback_port()),
      port_env_("ANDROID_ADB_SERVER_PORT", std::to_string(port_)),
      home_env_("HOME", home_.path().string()),
      tmp_env_("TMPDIR", home_.path().string()) {}

PrivateAdbServer::~PrivateAdbServer() {
    if (!adb_.empty()) {
        auto r = tarvintel_core::run_adb(adb_, {"kill-server"}, std::chrono::seconds(10));
        (void)r;
    }
}

}  // namespace tarvintel_test
