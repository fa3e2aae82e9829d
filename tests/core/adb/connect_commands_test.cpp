/*
 * Tests the adb connect, pair and disconnect helpers. A scripted fake adb matches each call's
 * arguments against glob patterns and plays back a JSON reply. A table of connect cases gives, for
 * each host and port list, the fake's reply to each connect and the device listing. The
 * parameterised test checks either the connected address and its listed state, or the exact
 * formatted failure, plus the exact sequence of calls. Further tests cover address joining, the
 * connected message, a missing adb, pair replies, and the judging of disconnect output. The
 * disconnect tests feed runner results to the judge directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "adb/connect_commands.h"
#include "fake_adb_scenario.h"

using tarvintel_core::AdbOutput;
using tarvintel_core::connected_text;
using tarvintel_core::ConnectedAddress;
using tarvintel_core::CoreError;
using tarvintel_core::DeviceState;
using tarvintel_core::DisconnectOutcome;
using tarvintel_core::join_address;
using tarvintel_core::judge_disconnect;
using tarvintel_core::PairOutcome;
using tarvintel_core::Result;
using tarvintel_core::run_adb_connect;
using tarvintel_core::run_adb_pair;
using tarvintel_test::FakeAdb;
using Args = std::vector<std::string>;

namespace {

// Builds the reply the fake plays back for one call: its stdout, its stderr and its exit status.
nlohmann::json answer(const std::string& out, const std::string& err, int exit_code) {
    return {{"stdout", out}, {"stderr", err}, {"exit", exit_code}};
}

// A set connected means the case expects success at that address; otherwise failure holds the
// whole formatted error. calls is the exact ordered list of argument vectors the fake must
// receive.
struct ConnectCase {
    const char* name;
    std::string host;
    std::vector<uint16_t> ports;
    std::vector<std::pair<std::string, nlohmann::json>> answers;  // address -> answer
    std::string listing;                                          // what "devices -l" prints
    std::optional<std::string> connected;                         // else the failure message
    std::string failure;
    std::vector<Args> calls;
    // Cases that omit the state get "device"; failure cases never read it.
    std::string state = "device";  // the state the connected address lists with
};

const Args kList = {"devices", "-l"};
const std::string kHeader = "List of devices attached\n";

// The cases pin down several rules. A connect counts only once the address is listed, whatever the
// exit status, so "already connected" with exit 1 succeeds and an accepted address missing from
// the listing fails. Failure text on either stream fails even with exit 0, and then the listing is
// not read. Ports are tried in order: 5555 failing with exit 1 leads to 7000, which succeeds after
// three calls, while two failures report the last one's exit 2 and text. An empty port list makes
// no call and reports exit -1. IPv6 hosts are bracketed, and the result keeps the brackets even
// when the listing shows fe80::1:5555 without them.
const ConnectCase kConnectCases[] = {
    {"AlreadyConnectedCountsWhenListed",
     "192.168.1.5",
     {5555},
     {{"192.168.1.5:5555", answer("already connected to 192.168.1.5:5555\n", "", 1)}},
     kHeader + "192.168.1.5:5555\toffline\n",
     "192.168.1.5:5555",
     "",
     {{"connect", "192.168.1.5:5555"}, kList},
     "offline"},
    {"FailureReportedWithExitZero",
     "192.168.1.5",
     {5555},
     {{"192.168.1.5:5555", answer("failed to connect to '192.168.1.5:5555': Connection refused\n", "", 0)}},
     kHeader,
     std::nullopt,
     "adb 命令失败 (exit=0): failed to connect to '192.168.1.5:5555': Connection refused",
     {{"connect", "192.168.1.5:5555"}}},
    {"NoHostInIsAFailure",
     "10.0.0.9",
     {5555},
     {{"10.0.0.9:5555", answer("No host in '10.0.0.9:5555'\n", "", 0)}},
     kHeader,
     std::nullopt,
     "adb 命令失败 (exit=0): No host in '10.0.0.9:5555'",
     {{"connect", "10.0.0.9:5555"}}},
    {"UnknownHostIsAFailure",
     "nosuchhost",
     {5555},
     {{"nosuchhost:5555", answer("", "failed: unknown host nosuchhost", 0)}},
     kHeader,
     std::nullopt,
     "adb 命令失败 (exit=0): failed: unknown host nosuchhost",
     {{"connect", "nosuchhost:5555"}}},
    {"AcceptedButNotListedFails",
     "10.0.0.2",
     {5555},
     {{"10.0.0.2:5555", answer("connected to 10.0.0.2:5555", "", 0)}},
     kHeader + "10.0.0.3:5555\tdevice\n",
     std::nullopt,
     "adb 命令失败 (exit=0): 设备列表中没有 10.0.0.2:5555（adb：connected to 10.0.0.2:5555）",
     {{"connect", "10.0.0.2:5555"}, kList}},
    {"ListedUnauthorizedIsConnectedWithItsState",
     "10.0.0.2",
     {5555},
     {{"10.0.0.2:5555", answer("connected to 10.0.0.2:5555", "", 0)}},
     kHeader + "10.0.0.2:5555\tunauthorized\n",
     "10.0.0.2:5555",
     "",
     {{"connect", "10.0.0.2:5555"}, kList},
     "unauthorized"},
    {"WindowsSocketCodeInEitherStream",
     "10.0.0.2",
     {5555},
     {{"10.0.0.2:5555", answer("connected to 10.0.0.2:5555", "error 10060", 0)}},
     kHeader,
     std::nullopt,
     "adb 命令失败 (exit=0): connected to 10.0.0.2:5555\nerror 10060",
     {{"connect", "10.0.0.2:5555"}}},
    {"SecondPortConnectsAfterFirstFails",
     "10.0.0.2",
     {5555, 7000},
     {{"10.0.0.2:5555", answer("failed to connect", "", 1)},
      {"10.0.0.2:7000", answer("connected to 10.0.0.2:7000", "", 0)}},
     kHeader + "10.0.0.2:7000\tdevice\n",
     "10.0.0.2:7000",
     "",
     {{"connect", "10.0.0.2:5555"}, {"connect", "10.0.0.2:7000"}, kList}},
    {"TwoFailuresReportTheLast",
     "10.0.0.2",
     {5555, 7000},
     {{"10.0.0.2:5555", answer("first refused", "", 1)}, {"10.0.0.2:7000", answer("second refused", "", 2)}},
     kHeader,
     std::nullopt,
     "adb 命令失败 (exit=2): second refused",
     {{"connect", "10.0.0.2:5555"}, {"connect", "10.0.0.2:7000"}}},
    {"EmptyPortListRunsNothing",
     "10.0.0.2",
     {},
     {},
     kHeader,
     std::nullopt,
     "adb 命令失败 (exit=-1): 没有可尝试的端口: 10.0.0.2",
     {}},
    {"Ipv6HostIsBracketed",
     "fe80::1%eth0",
     {5555},
     {{"[fe80::1%eth0]:5555", answer("connected to [fe80::1%eth0]:5555", "", 0)}},
     kHeader + "[fe80::1%eth0]:5555\tdevice\n",
     "[fe80::1%eth0]:5555",
     "",
     {{"connect", "[fe80::1%eth0]:5555"}, kList}},
    {"Ipv6ListedWithoutBrackets",
     "fe80::1",
     {5555},
     {{"[fe80::1]:5555", answer("connected to fe80::1:5555", "", 0)}},
     kHeader + "fe80::1:5555\tdevice\n",
     "[fe80::1]:5555",
     "",
     {{"connect", "[fe80::1]:5555"}, kList}},
};

// The fake's patterns are shell globs: a bracket stands for itself as "[[]".
std::string glob_literal(const std::string& text) {
    // In a glob, "[" opens a character class. "[[]" is a class holding only "[", and a lone "]"
    // outside a class matches itself, so "[fe80::1]:5555" becomes "[[]fe80::1]:5555".
    std::string pattern;
    for (char c : text) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
    return pattern;
}

class RunAdbConnectTest : public ::testing::TestWithParam<ConnectCase> {};

}  // namespace

TEST_P(RunAdbConnectTest, TriesPortsInOrderAndConfirmsWithTheListing) {
    const ConnectCase& c = GetParam();
    FakeAdb fake;
    // Each address the case expects gets its own pattern. Any other call gets the "unexpected
    // call" reply with exit 1 and still appears in the recorded calls, so it fails the comparison
    // at the end.
    for (const auto& [address, reply] : c.answers) fake.on({"connect", glob_literal(address)}, reply);
    fake.on(kList, answer(c.listing, "", 0));
    fake.otherwise(answer("", "unexpected call", 1));

    const auto result = run_adb_connect(fake.path(), c.host, c.ports);

    if (c.connected) {
        ASSERT_TRUE(result.ok()) << result.error().fmt();
        EXPECT_EQ(result->address, *c.connected);
        EXPECT_EQ(result->state.word, c.state);
    } else {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind(), CoreError::Kind::CommandFailed);
        EXPECT_EQ(result.error().fmt(), c.failure);
    }
    // Comparing the whole call list also shows two things: no port after a success is tried, and
    // the listing is read only after a reply taken as accepted.
    EXPECT_EQ(fake.calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunAdbConnectTest, ::testing::ValuesIn(kConnectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JoinAddress, BracketsIpv6HostsAndKeepsTheirScope) {
    const std::pair<std::string, std::string> cases[] = {
        {"192.168.1.5", "192.168.1.5:5555"},
        {"phone.local", "phone.local:5555"},
        {"fe80::1", "[fe80::1]:5555"},
        {"fe80::1%wlan0", "[fe80::1%wlan0]:5555"},
        {"::1", "[::1]:5555"},
        {"[fe80::1]", "[fe80::1]:5555"},
    };
    // A host with a colon is wrapped in brackets, and its scope after "%" is kept. A host that
    // already has brackets is not wrapped a second time.
    for (const auto& [host, joined] : cases) EXPECT_EQ(join_address(host, 5555), joined) << host;
}

TEST(ConnectedText, NamesTheListedStateOfADeviceThatIsNotReady) {
    // The state "device" gives the plain text. Any other listed state is appended after the
    // address, and the second argument replaces the leading verb.
    ConnectedAddress ready{"10.0.0.2:5555", {}, DeviceState::from_word("device")};
    ConnectedAddress locked{"10.0.0.2:5555", {}, DeviceState::from_word("unauthorized")};
    EXPECT_EQ(connected_text(ready), "已连接 10.0.0.2:5555");
    EXPECT_EQ(connected_text(locked, "已重新连接"), "已重新连接 10.0.0.2:5555，但设备状态为 unauthorized");
}

TEST(RunAdbConnect, AdbThatCannotStartIsTheRunnersError) {
    // A start failure from the runner comes back as AdbNotFound. It is not turned into the
    // CommandFailed error used for the failed-connect cases.
    const auto result = run_adb_connect("/nonexistent/adb", "10.0.0.2", {5555, 7000});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CoreError::Kind::AdbNotFound);
}

TEST(RunAdbPair, PassesAddressAndCodeAndJudgesTheAnswer) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        PairOutcome expected;
    };
    // Judging rules shown by the cases: the text is the reply's first line, trimmed. Stderr is
    // used when stdout is empty. Error text fails even with exit 0. Empty output with a failing
    // exit gives a fixed fallback text. adb's unknown-command answer maps to kPairUnsupported. On
    // success, the text is the paired address taken from the reply.
    const Case cases[] = {
        {"paired",
         answer("Successfully paired to 192.168.1.20:37123 [guid=adb-X]\n", "", 0),
         {true, "192.168.1.20:37123"}},
        {"wrong code",
         answer("  Failed: Wrong password or connection was dropped.\n", "", 1),
         {false, "Failed: Wrong password or connection was dropped."}},
        {"failure with exit zero", answer("", "error: unable to pair", 0), {false, "error: unable to pair"}},
        {"silent failure", answer("", "", 1), {false, "配对失败"}},
        {"adb without a pair command",
         answer("", "adb: unknown command pair\n", 1),
         {false, tarvintel_core::kPairUnsupported}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case keeps one case's recorded calls out of the next case's check.
        FakeAdb fake;
        fake.on({"pair", "192.168.1.20:37123", "012345"}, c.reply);
        EXPECT_EQ(run_adb_pair(fake.path(), "192.168.1.20", 37123, "012345"), c.expected);
        // Host and port are joined into one argument, followed by the code, and the pair call is
        // made once only.
        EXPECT_EQ(fake.calls(), (std::vector<Args>{{"pair", "192.168.1.20:37123", "012345"}}));
    }
}

TEST(RunAdbPair, AdbThatCannotStartGivesTheRunnersMessage) {
    const PairOutcome outcome = run_adb_pair("/nonexistent/adb", "192.168.1.20", 37123, "012345");
    EXPECT_FALSE(outcome.paired);
    // rfind with position 0 is a prefix test: the text must begin with the runner's not-found
    // message.
    EXPECT_EQ(outcome.text.rfind("找不到 adb 可执行文件: ", 0), 0u) << outcome.text;
}

TEST(JudgeDisconnect, OnlyAnAnswerThatSaysDisconnectedCounts) {
    struct Case {
        const char* name;
        Result<AdbOutput> run;
        DisconnectOutcome expected;
    };
    // A disconnect counts only with exit 0 and a first line whose first word is exactly
    // "disconnected", so "disconnectedness" fails. The reported text is that first line alone, as
    // in the exit-0 refusal case, which drops "more". Empty output gives a fallback naming the
    // exit code, and runner errors pass through their formatted text.
    const Case cases[] = {
        {"disconnected", AdbOutput{"disconnected 1.2.3.4:5555\n", "", 0}, {true, "disconnected 1.2.3.4:5555"}},
        {"everything", AdbOutput{"disconnected everything\n", "", 0}, {true, "disconnected everything"}},
        {"usb serial refused with exit 1",
         AdbOutput{"", "error: no such device 'R58M'\n", 1},
         {false, "error: no such device 'R58M'"}},
        {"refusal with exit 0",
         AdbOutput{"error: no such device '1.2.3.4:5555'\nmore\n", "", 0},
         {false, "error: no such device '1.2.3.4:5555'"}},
        {"disconnected but a failing exit",
         AdbOutput{"disconnected 1.2.3.4:5555\n", "", 1},
         {false, "disconnected 1.2.3.4:5555"}},
        {"a word that only begins the same", AdbOutput{"disconnectedness\n", "", 0}, {false, "disconnectedness"}},
        {"silent", AdbOutput{"", "", 0}, {false, "adb 未确认断开（退出码 0）"}},
        {"adb missing", CoreError::adb_not_found("/x/adb"), {false, CoreError::adb_not_found("/x/adb").fmt()}},
        {"time-out", CoreError::timeout(30), {false, CoreError::timeout(30).fmt()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judge_disconnect(c.run), c.expected);
    }
}
