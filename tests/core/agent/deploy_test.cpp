/*
 * Checks agent deployment against a fake adb that records each argument list and answers by
 * pattern. It first pins the port and token helpers, then start, which the recorded calls show
 * doing five things in order: stop the old agent, push the image, launch it with a token, forward
 * the port, and poll a probe until it answers. The AgentStart fixture scripts every step to
 * succeed within a short readiness window, so each test changes only the probe or one failing
 * step. The failure tests pin the error text and how many adb calls ran before start stopped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "agent/client.h"
#include "agent/deploy.h"
#include "agent/image.h"
#include "fake_adb_scenario.h"

namespace {

using namespace tarvintel_core;
using namespace tarvintel_core::agent;
using tarvintel_test::fail;
using tarvintel_test::FakeAdb;
using tarvintel_test::out;
using Calls = std::vector<std::vector<std::string>>;

// The port is a pure function of the serial, so fixed pairs pin the hash; even the empty serial
// maps to a port.
TEST(AgentPort, FollowsTheSerialHash) {
    struct Case {
        const char* serial;
        uint16_t port;
    };
    for (const Case c :
         {Case{"", 27245}, Case{"emulator-5554", 27202}, Case{"192.168.1.5:5555", 27248}, Case{"abc", 27184}}) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(port_for_serial(c.serial), c.port);
    }
    // base_url puts the port on the loopback address over plain http.
    EXPECT_EQ(base_url(27184), "http://127.0.0.1:27184");
}

// Thirty-two lowercase hex digits carry 128 bits, and two calls that differ show each token is
// generated anew rather than cached.
TEST(AgentToken, IsFreshHexOfOneHundredTwentyEightBits) {
    const auto a = make_token();
    const auto b = make_token();
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_TRUE(std::regex_match(*a, std::regex("[0-9a-f]{32}")));
    EXPECT_NE(*a, *b);
}

const std::string kSerial = "deploy-1";
// kPortSpec uses the same port function as the code under test, so the expected forward arguments
// follow any change to the hash.
const std::string kPortSpec = "tcp:" + std::to_string(port_for_serial(kSerial));

// These two calls are what start issues first and what stop issues on its own, as the recorded
// call lists below show.
std::vector<std::string> stop_forward() { return {"-s", kSerial, "forward", "--remove", kPortSpec}; }
std::vector<std::string> stop_kill() {
    return {"-s", kSerial, "shell", "pkill -9 -f com.morvelquandis.tarvintel.agent.AgentMain"};
}

// The image is pushed from a private folder, never from a guessable path.
void expect_private_push(const std::vector<std::string>& call) {
    // Five arguments: -s, the serial, push, the local file and the fixed remote path.
    ASSERT_EQ(call.size(), 5u);
    EXPECT_EQ(call[2], "push");
    EXPECT_EQ(call[4], "/data/local/tmp/morvel-agent.dex");
    const std::filesystem::path pushed = call[3];
    // The local file name holds this process's pid, and its folder name ends in six more
    // characters.
    EXPECT_EQ(pushed.filename(), "tarvintel-agent-" + std::to_string(::getpid()) + ".dex");
    EXPECT_TRUE(std::regex_match(pushed.parent_path().filename().string(), std::regex("tarvintel-agent-.{6}")));
    // The check runs only on the path, after start returns, so the private folder must already
    // have been deleted.
    EXPECT_FALSE(std::filesystem::exists(pushed.parent_path())) << "the temporary folder is left behind";
}

// A deployment whose adb steps all succeed, with a fast readiness loop.
class AgentStart : public ::testing::Test {
protected:
    // Every scripted step succeeds. The log tail ends in a blank line so the timeout test can show
    // the tail is trimmed. Anything unscripted fails, including the forward removal and the kill,
    // and start must carry on past those failures.
    AgentStart() {
        adb.on({"-s", kSerial, "push", "**"}, out("1 file pushed\n"));
        adb.on({"-s", kSerial, "shell", "TARVINTEL_AGENT_TOKEN=*"}, out(""));
        adb.on({"-s", kSerial, "forward", kPortSpec, kPortSpec}, out(""));
        adb.on({"-s", kSerial, "shell", "tail -n 40 /data/local/tmp/agent.log"},
               out("AGENT_READY port=1\nAGENT_FATAL java.net.BindException: Address already in use\n\n"));
        adb.otherwise(fail("error: no such forward"));
        options.image = "dex\n039\0fake";
        // A 300 ms limit polled every 20 ms keeps the timeout test short.
        options.ready_limit = std::chrono::milliseconds(300);
        options.poll_interval = std::chrono::milliseconds(20);
    }

    FakeAdb adb;
    StartOptions options;
};

TEST_F(AgentStart, StopsTheOldAgentPushesStartsForwardsAndWaits) {
    std::vector<AgentSession> probed;
    // The probe refuses the first two calls and succeeds on the third, so start must keep polling
    // through failures. Each call records the session it was handed.
    options.probe = [&](const AgentSession& session) -> Result<AgentHealth> {
        probed.push_back(session);
        if (probed.size() < 3) return CoreError::agent_unavailable("Connection refused");
        return AgentHealth{};
    };
    const auto session = start(adb.path(), kSerial, options);
    ASSERT_TRUE(session.ok()) << session.error().fmt();
    EXPECT_EQ(session->base_url, base_url(port_for_serial(kSerial)));
    EXPECT_TRUE(std::regex_match(session->token, std::regex("[0-9a-f]{32}")));
    ASSERT_EQ(probed.size(), 3u);
    // The probe is handed exactly the session that start later returns.
    EXPECT_EQ(probed[0], *session);

    const Calls calls = adb.calls();
    // Five calls: forward removal, kill, push, launch and forward. The two failed stop steps do
    // not abort the start.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], stop_forward());
    EXPECT_EQ(calls[1], stop_kill());
    expect_private_push(calls[2]);
    // The token reaches the agent through an environment variable. The process is detached with
    // nohup and &, and its output goes to the log that the timeout path reads.
    EXPECT_EQ(calls[3],
              (std::vector<std::string>{
                  "-s", kSerial, "shell",
                  "TARVINTEL_AGENT_TOKEN=" + session->token +
                      " CLASSPATH=/data/local/tmp/morvel-agent.dex nohup app_process /data/local/tmp "
                      "com.morvelquandis.tarvintel.agent.AgentMain --port " +
                      std::to_string(port_for_serial(kSerial)) + " </dev/null >/data/local/tmp/agent.log 2>&1 &"}));
    // The forward comes after the launch and maps the same port on both sides.
    EXPECT_EQ(calls[4], (std::vector<std::string>{"-s", kSerial, "forward", kPortSpec, kPortSpec}));
}

// Two starts from the same fixture get different tokens, so the earlier session's token does not
// carry over.
TEST_F(AgentStart, EachTokenIsNew) {
    options.probe = [](const AgentSession&) -> Result<AgentHealth> { return AgentHealth{}; };
    const auto first = start(adb.path(), kSerial, options);
    const auto second = start(adb.path(), kSerial, options);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first->token, second->token);
}

TEST_F(AgentStart, NoAnswerInTimeReadsTheLogTailAndRemovesTheForward) {
    // No probe: the real health route, against a port nothing listens on.
    const auto session = start(adb.path(), kSerial, options);
    ASSERT_FALSE(session.ok());
    // The error embeds the log tail with its trailing blank line trimmed away.
    EXPECT_EQ(session.error(), CoreError::agent_unavailable(
                                   "助手启动后 20 秒内未就绪。远端日志（/data/local/tmp/agent.log）：\n"
                                   "AGENT_READY port=1\nAGENT_FATAL java.net.BindException: Address already in use"));
    const Calls calls = adb.calls();
    // Seven calls: the five of a normal start, then the log tail and the forward removal.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[5], (std::vector<std::string>{"-s", kSerial, "shell", "tail -n 40 /data/local/tmp/agent.log"}));
    EXPECT_EQ(calls[6], stop_forward());
}

// Each case fails one step. The expected call count stops at that step (3 for push, 4 for launch,
// 5 for forward), so nothing after it runs. The padded adb output shows the message trims
// whitespace.
TEST(AgentStartFailure, EachAdbStepReportsItsExitCodeAndStops) {
    struct Case {
        const char* failing;  // the step that fails
        std::vector<std::string> args;
        size_t calls;
        const char* message;
    };
    const Case cases[] = {
        {"push", {"-s", kSerial, "push", "**"}, 3, "推送助手 dex 失败（exit=1）：adb: error: no devices"},
        {"start",
         {"-s", kSerial, "shell", "TARVINTEL_AGENT_TOKEN=*"},
         4,
         "启动助手失败（exit=1）：adb: error: no devices"},
        {"forward",
         {"-s", kSerial, "forward", kPortSpec, kPortSpec},
         5,
         "端口转发失败（exit=1）：adb: error: no devices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        FakeAdb adb;
        adb.on(c.args, fail("  adb: error: no devices \n"));
        adb.otherwise(out(""));
        StartOptions options;
        options.image = "dex\n039";
        options.probe = [](const AgentSession&) -> Result<AgentHealth> { return AgentHealth{}; };
        const auto session = start(adb.path(), kSerial, options);
        ASSERT_FALSE(session.ok());
        EXPECT_EQ(session.error(), CoreError::agent_unavailable(c.message));
        EXPECT_EQ(adb.calls().size(), c.calls);
    }
}

// An adb binary that cannot run surfaces as AdbNotFound rather than being folded into
// AgentUnavailable.
TEST(AgentStartFailure, AnAdbThatCannotRunEndsTheStartWithItsOwnError) {
    StartOptions options;
    options.image = "dex\n039";
    const auto session = start("/nonexistent/adb", kSerial, options);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().kind(), CoreError::Kind::AdbNotFound);
}

// A TMPDIR folder whose name holds a byte that is not valid UTF-8 makes the local path unusable.
// start fails with an io error after the two stop calls and before any push, yet still deletes the
// file it wrote.
TEST(AgentStartFailure, ATemporaryPathThatIsNotUtf8IsNeverPushed) {
    FakeAdb adb;
    adb.otherwise(out(""));
    tarvintel_test::TempDir tmp;
    const auto odd = tmp / "caf\xe9";
    std::filesystem::create_directory(odd);
    tarvintel_test::ScopedEnv tmpdir("TMPDIR", odd.string());
    StartOptions options;
    options.image = "dex\n039";
    const auto session = start(adb.path(), kSerial, options);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error(), CoreError::io("本地路径不是有效的 UTF-8"));
    EXPECT_EQ(adb.calls(), (Calls{stop_forward(), stop_kill()}));
    EXPECT_TRUE(std::filesystem::is_empty(odd)) << "the temporary image is left behind";
}

TEST(AgentStartFailure, ABuildWithoutAnImageFailsBeforeTouchingTheDevice) {
    // This test only means something in builds without an embedded image. There, start called with
    // default options must fail before any adb call.
    if (embedded_image()) GTEST_SKIP() << "this build carries an agent image";
    FakeAdb adb;
    adb.otherwise(out(""));
    const auto session = start(adb.path(), kSerial);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().kind(), CoreError::Kind::AgentUnavailable);
    EXPECT_NE(session.error().detail().find("未内置设备侧助手"), std::string::npos);
    EXPECT_TRUE(adb.calls().empty());
}

// Every adb call fails, yet stop still issues both calls in order, and it returns nothing to
// check.
TEST(AgentStop, RemovesTheForwardAndKillsTheAgentIgnoringFailures) {
    FakeAdb adb;
    adb.otherwise(fail("error: device offline"));
    stop(adb.path(), kSerial);
    EXPECT_EQ(adb.calls(), (Calls{stop_forward(), stop_kill()}));
}

}  // namespace
