#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "adb/device_list.h"
#include "adb/runner.h"
#include "free_port.h"
#include "private_adb_server.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::PrivateAdbServer;

#define REQUIRE_ADB(server) \
    if ((server).adb().empty()) GTEST_SKIP() << "Debian's adb is not installed"

TEST(RealAdb, VersionRunsThroughTheRunner) {
    PrivateAdbServer server;
    REQUIRE_ADB(server);
    auto r = run_adb(server.adb(), {"version"}, 10s);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->exit_code, 0);
    EXPECT_NE(r->out.find("Android Debug Bridge version"), std::string::npos) << r->out;
}

TEST(RealAdb, FreshPrivateServerListsNoDevices) {
    PrivateAdbServer server;
    REQUIRE_ADB(server);
    auto r = run_adb(server.adb(), {"devices", "-l"}, 30s);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->exit_code, 0) << r->err;
    EXPECT_NE(r->out.find("List of devices attached"), std::string::npos) << r->out;
    EXPECT_TRUE(parse_device_list(r->out).empty()) << r->out;
}

TEST(RealAdb, ConnectToAClosedPortIsJudgedAFailure) {
    PrivateAdbServer server;
    REQUIRE_ADB(server);
    const auto closed = tarvintel_test::free_loopback_port();
    auto r = adb_run(server.adb(), {"connect", "127.0.0.1:" + std::to_string(closed)});
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    // adb exits 0 here and says "failed to connect to ..." on stdout.
    EXPECT_FALSE(r->succeeded()) << r->combined_text();
    EXPECT_NE(r->combined_text().find("127.0.0.1:" + std::to_string(closed)), std::string::npos);
}
