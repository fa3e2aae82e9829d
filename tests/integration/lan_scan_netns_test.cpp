/*
 * Runs the NETNS_TOOL_PATH scanner inside namespace A over its /24, while namespace B holds three
 * addresses but listens on port 5555 at only two of them. The test checks the scanner's exact
 * output: a progress line, then one hit line for each listening address.
 */
#include <gtest/gtest.h>

#include "netns_pair.h"
#include "process/runner.h"

namespace {

using tarvintel_test::NetnsListener;
using tarvintel_test::NetnsPair;

TEST(LanScanNetns, FindsTheListenersOfTheOtherNamespace) {
    const std::string reason = tarvintel_test::netns_unavailable_reason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    NetnsPair pair("198.51.100.1/24", "198.51.100.20/24");
    ASSERT_TRUE(pair.ready()) << pair.error();
    ASSERT_TRUE(pair.add_address_b("198.51.100.7/24")) << pair.error();
    ASSERT_TRUE(pair.add_address_b("198.51.100.200/24")) << pair.error();
    NetnsListener first(pair.ns_b(), "198.51.100.20", 5555);
    NetnsListener second(pair.ns_b(), "198.51.100.7", 5555);
    ASSERT_TRUE(first.listening() && second.listening());

    auto run = tarvintel_core::run_with_timeout("ip", {"netns", "exec", pair.ns_a(), NETNS_TOOL_PATH, "scan", "200"},
                                                std::chrono::seconds(30));
    ASSERT_TRUE(run.ok()) << run.error().fmt();
    // The scanner probes 253 addresses: the /24's 254 host addresses less its own .1.
    EXPECT_EQ(run->exit_code, 0) << run->err;
    // 198.51.100.200 answers but nothing listens there; the own address is not probed.
    EXPECT_EQ(run->out, "progress 253/253\nhit 198.51.100.7\nhit 198.51.100.20\n");
}

}  // namespace
