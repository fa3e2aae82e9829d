// The desktop client against the real agent code on this machine's JVM, with
// a fake device behind it, served on 127.0.0.1 at the port of a serial.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "agent/client.h"
#include "agent/deploy.h"
#include "test_env.h"

// Passed to posix_spawn, so the agent inherits the test's environment, including the token that
// spawn() sets just before starting it.
extern char** environ;

namespace {

using namespace tarvintel_core;
using namespace tarvintel_core::agent;
using tarvintel_test::ScopedEnv;
using tarvintel_test::TempDir;

// One agent process on the JVM, killed at the end of the test.
class JvmAgent {
public:
    // The session's port comes from the serial and its token is freshly made. The helper script is
    // written before the agent starts, so the agent finds it in its --bin folder.
    explicit JvmAgent(const std::string& serial) : session_{base_url(port_for_serial(serial)), *make_token()} {
        // The stand-in for /system/bin/pm echoes what it was asked to do.
        const auto pm = tools_ / "pm";
        // The script prints its first three arguments; set_permission later returns this line, for
        // example "revoke com.example.notes android.permission.CAMERA".
        tarvintel_test::write_file(pm, "#!/bin/sh\necho \"$1 $2 $3\"\n");
        ::chmod(pm.c_str(), 0755);
        spawn();
        wait_until_ready();
    }

    // pid_ is positive only when posix_spawn succeeded. waitpid reaps the killed JVM so no zombie
    // is left behind.
    ~JvmAgent() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    const AgentSession& session() const { return session_; }
    std::string log() const { return tarvintel_test::read_file(tools_ / "agent.log"); }

private:
    void spawn() {
        // The token variable is set only for this call; the child takes its copy of the
        // environment at spawn time.
        ScopedEnv token(kTokenEnv, session_.token);
        // The port is read back from the session's base URL rather than computed from the serial
        // again.
        const std::string port = std::to_string(port_for_serial_of(session_));
        std::vector<std::string> args = {TARVINTEL_JAVA,
                                         "-cp",
                                         TARVINTEL_AGENT_TEST_CLASSPATH,
                                         "com.morvelquandis.tarvintel.agent.FakeAgentMain",
                                         "--port",
                                         port,
                                         "--bin",
                                         tools_.path().string()};
        std::vector<char*> argv;
        // posix_spawn needs a null-terminated char* array; args must outlive the call because argv
        // points into its strings.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log_path = (tools_ / "agent.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The agent's standard output goes to agent.log (truncated first), and the next action
        // points standard error at the same file; the tests print this log when they fail.
        posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawn, unlike posix_spawnp, does not search PATH, so TARVINTEL_JAVA must be a path
        // to the java executable.
        const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // On failure pid_ stays -1, so wait_until_ready returns at once and the destructor does
        // nothing.
        if (rc != 0) pid_ = -1;
    }

    static uint16_t port_for_serial_of(const AgentSession& session) {
        // Takes the digits after the last ':', so a base URL ending in ":8123" gives 8123.
        return static_cast<uint16_t>(std::stoi(session.base_url.substr(session.base_url.rfind(':') + 1)));
    }

    void wait_until_ready() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls health every 100 ms for up to 30 s. On timeout it returns without failing; the
        // tests' own first health check then reports the failure.
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (health(session_).ok()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    TempDir tools_;
    AgentSession session_;
    pid_t pid_ = -1;
};

TEST(AgentEndToEnd, ListsAppsReadsDetailsAndChangesPermissions) {
    JvmAgent agent("e2e-routes");
    const auto ready = health(agent.session());
    ASSERT_TRUE(ready.ok()) << ready.error().fmt() << "\n" << agent.log();
    // AgentHealth is compared as a whole, so any field the fake reports differently fails here.
    EXPECT_EQ(*ready, (AgentHealth{1, "Fake TV", "9", 28u}));

    const auto apps = list_apps(agent.session());
    ASSERT_TRUE(apps.ok()) << apps.error().fmt();
    ASSERT_EQ(apps->size(), 2u);
    EXPECT_EQ((*apps)[0], (AgentApp{"com.example.notes", "便签", "2.1", 21u, false, "UE5HIQ=="}));
    EXPECT_EQ(decode_icon(*(*apps)[0].icon), "PNG!");
    // The second app's expected label equals its package name, with no version and no icon.
    EXPECT_EQ((*apps)[1], (AgentApp{"com.android.settings", "com.android.settings", {}, 28u, true, {}}));

    const auto details = app_details(agent.session(), "com.example.notes");
    ASSERT_TRUE(details.ok()) << details.error().fmt();
    EXPECT_EQ(details->uid, 10087u);
    EXPECT_EQ(details->permissions,
              (std::vector<apps::PermissionState>{{"android.permission.CAMERA", true, true},
                                                  {"android.permission.INTERNET", false, false}}));

    // The name travels percent-encoded and arrives whole.
    const auto missing = app_details(agent.session(), "a&b c");
    ASSERT_FALSE(missing.ok());
    // The agent's error text contains "a&b c" unchanged, which shows the name survived the
    // percent-encoded trip.
    EXPECT_EQ(missing.error(),
              CoreError::agent_unavailable("读取应用详情失败: java.lang.Exception: NameNotFoundException a&b c"));

    // false asks for a revoke, and the returned text is the pm script's echo.
    const auto granted = set_permission(agent.session(), "com.example.notes", "android.permission.CAMERA", false);
    ASSERT_TRUE(granted.ok()) << granted.error().fmt();
    EXPECT_EQ(*granted, "revoke com.example.notes android.permission.CAMERA");
}

TEST(AgentEndToEnd, RequestsWithoutTheSessionTokenAreRefused) {
    // The serial decides the port, so a different serial keeps this agent apart from the other
    // test's.
    JvmAgent agent("e2e-refused");  // another port than the test above: both may run at once
    ASSERT_TRUE(health(agent.session()).ok()) << agent.log();
    // Each token differs from the session's own, and each must be refused for both a read and a
    // change.
    for (const std::string token : {"", "00000000000000000000000000000000"}) {
        // Labels any failure inside the loop with the token being tried.
        SCOPED_TRACE(token);
        const AgentSession stranger{agent.session().base_url, token};
        EXPECT_EQ(health(stranger).error(), CoreError::agent_unavailable("未授权"));
        EXPECT_EQ(set_permission(stranger, "com.example.notes", "android.permission.CAMERA", true).error(),
                  CoreError::agent_unavailable("未授权"));
    }
}

}  // namespace
