/*
 * Runs the mdnsd responder in side B of a link-local namespace pair, advertising one name under
 * both the connect and pairing service types. It then browses from side A with the NETNS_TOOL_PATH
 * tool. Both services must resolve to side B's address and their own ports, and the output must
 * end with "stopped". The test skips when namespaces or mdnsd are unavailable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "netns_pair.h"
#include "process/runner.h"
#include "test_env.h"

namespace {

using tarvintel_test::BackgroundProcess;
using tarvintel_test::NetnsPair;

TEST(MdnsNetns, ResolvesBothServiceTypesFromAnIndependentResponder) {
    const std::string reason = tarvintel_test::netns_unavailable_reason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    // command -v exits nonzero when mdnsd is not on the PATH, so the test skips rather than fails.
    auto probe = tarvintel_core::run_with_timeout("sh", {"-c", "command -v mdnsd"}, std::chrono::seconds(5));
    if (!probe.ok() || probe->exit_code != 0) GTEST_SKIP() << "the mdnsd responder is not installed";

    NetnsPair pair("169.254.77.1/16", "169.254.77.2/16");
    ASSERT_TRUE(pair.ready()) << pair.error();
    tarvintel_test::TempDir services;
    tarvintel_test::write_file(services / "connect.service",
                               "name Living-TV\ntype _adb-tls-connect._tcp\nport 41235\n");
    tarvintel_test::write_file(services / "pairing.service",
                               "name Living-TV\ntype _adb-tls-pairing._tcp\nport 37123\n");
    BackgroundProcess responder(
        NetnsPair::in_ns(pair.ns_b(), {"mdnsd", "-n", "-i", pair.link_b(), services.path().string()}));
    ASSERT_TRUE(responder.started());

    auto run = tarvintel_core::run_with_timeout(
        "ip", {"netns", "exec", pair.ns_a(), NETNS_TOOL_PATH, "browse", "5", pair.link_a()}, std::chrono::seconds(20));
    ASSERT_TRUE(run.ok()) << run.error().fmt();
    EXPECT_EQ(run->exit_code, 0) << run->out << run->err;
    EXPECT_NE(run->out.find("resolved connect Living-TV 169.254.77.2 41235\n"), std::string::npos) << run->out;
    EXPECT_NE(run->out.find("resolved pairing Living-TV 169.254.77.2 37123\n"), std::string::npos) << run->out;
    EXPECT_TRUE(run->out.ends_with("stopped\n")) << run->out;
}

}  // namespace
