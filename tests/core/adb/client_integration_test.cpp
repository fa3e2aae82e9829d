/*
 * Runs the core adb helpers against the real adb binary through a private adb server, and skips
 * each test when adb is absent. The tests cover four things: a version call goes through the
 * runner; a fresh server lists no devices; connecting to a closed loopback port is judged a
 * failure even though adb exits 0; and a server whose chosen port was taken before it started
 * moves to another port and exports it in ANDROID_ADB_SERVER_PORT.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "adb/device_list.h"
#include "adb/op.h"
#include "adb/runner.h"
#include "free_port.h"
#include "private_adb_server.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::PrivateAdbServer;

// The macro expands to a bare if statement, so it must stand as a statement of its own.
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
    ASSERT_TRUE(server.start()) << server.error();
    auto r = run_adb(server.adb(), {"devices", "-l"}, 30s);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->exit_code, 0) << r->err;
    EXPECT_NE(r->out.find("List of devices attached"), std::string::npos) << r->out;
    EXPECT_TRUE(parse_device_list(r->out).empty()) << r->out;
}

TEST(RealAdb, ConnectToAClosedPortIsJudgedAFailure) {
    PrivateAdbServer server;
    REQUIRE_ADB(server);
    ASSERT_TRUE(server.start()) << server.error();
    const auto closed = tarvintel_test::free_loopback_port();
    auto r = adb_run(server.adb(), {"connect", "127.0.0.1:" + std::to_string(closed)});
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    // adb exits 0 here and says "failed to connect to ..." on stdout.
    EXPECT_FALSE(r->succeeded()) << r->combined_text();
    EXPECT_NE(r->combined_text().find("127.0.0.1:" + std::to_string(closed)), std::string::npos);
}

// A loopback client may take the chosen port before the server binds it (a
// parallel run makes many): the server moves to a fresh port and says where.
TEST(RealAdb, AServerPortTakenSinceItWasChosenMovesToAFreshOne) {
    PrivateAdbServer server;
    REQUIRE_ADB(server);
    // The port is captured before anything occupies it, so the comparison after start() can show
    // that the server moved.
    const uint16_t chosen = server.port();
    const auto loopback = [](uint16_t port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return addr;
    };
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in any = loopback(0);
    socklen_t len = sizeof any;
    // Port 0 lets the kernel pick a free port for the listener. The listener exists only to give
    // the client something to connect to.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // getsockname fills in the port the kernel assigned, which the connect below needs.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&any), &len), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at_chosen = loopback(chosen);
    // Binding the client to the chosen port and connecting it keeps that port in use as a source
    // port. This is the situation a stray loopback connection from a parallel run creates.
    ASSERT_EQ(::bind(client, reinterpret_cast<sockaddr*>(&at_chosen), sizeof at_chosen), 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);

    ASSERT_TRUE(server.start()) << server.error();
    EXPECT_NE(server.port(), chosen);
    // The variable must name the new port, so adb calls made afterwards reach this server.
    EXPECT_EQ(std::getenv("ANDROID_ADB_SERVER_PORT"), std::to_string(server.port()));
    auto r = run_adb(server.adb(), {"devices"}, 30s);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->exit_code, 0) << r->err;
    ::close(client);
    ::close(listener);
}
