/*
 * Tests the child registry. The shells it starts with spawn_process run under each ChildGroup
 * mode, and the registry tracks only those that leave this program's group and are not meant to
 * outlive it. The first test checks that reap_child drops a child from the registry. The other two
 * check that end_tracked_children, called directly, and end_tracked_children_at_exit, run by
 * exit() in a forked process, end each tracked child's whole session or group. That includes
 * background jobs set to ignore the hang-up. Pipes carry the shells' printed pids back, and
 * SessionWatch confirms what is left running.
 */
#include "process/child_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "base/unique_fd.h"
#include "process/spawn.h"
#include "session_watch.h"

namespace {

using namespace std::chrono_literals;
using tarvintel_core::ChildGroup;
using tarvintel_core::UniqueFd;
using tarvintel_test::SessionWatch;

// The longest time each watch may still see a process after the children are ended.
constexpr auto kNothingLeftWithin = 3s;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// O_CLOEXEC keeps both ends out of spawned programs unless a plan passes one explicitly, so a read
// sees end of file once every intended writer has closed.
Pipe make_pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Input is empty. An output_fd of -1 passes no output descriptor, and outlives_program opts the
// child out of being ended with this program.
pid_t start_shell(const std::string& line, ChildGroup group, int output_fd, bool outlives_program = false) {
    tarvintel_core::SpawnPlan plan;
    plan.program = "/bin/sh";
    plan.args = {"-c", line};
    plan.output_fd = output_fd;
    plan.empty_input = true;
    plan.group = group;
    plan.outlives_program = outlives_program;
    return tarvintel_core::spawn_process(plan).pid;
}

// A shell in a session of its own with a job deaf to the hang-up, and one
// leading a group of its own with a job; each prints its pid and its job's.
void start_session_and_group(int output_fd) {
    // $$ is the shell's pid and $! its background job's pid. The trailing wait keeps each shell
    // alive as the leader of its session or group.
    start_shell("trap '' HUP; sleep 1000 & echo session=$$ session_job=$!; wait", ChildGroup::OwnSession, output_fd);
    start_shell("sleep 1000 & echo group=$$ group_job=$!; wait", ChildGroup::Own, output_fd);
}

// The "name=pid" pairs the shells printed, once all four have come.
std::map<std::string, pid_t> read_started(int fd) {
    std::map<std::string, pid_t> pids;
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (pids.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
        pids.clear();
        const std::regex pair("([a-z_]+)=([0-9]+)[ \n]");
        for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it) {
            pids[(*it)[1]] = static_cast<pid_t>(std::stol((*it)[2]));
        }
    }
    return pids;
}

// Watches of the session and of the group, holding both jobs.
struct Watches {
    std::unique_ptr<SessionWatch> session;
    std::unique_ptr<SessionWatch> group;
};

Watches watch(const std::map<std::string, pid_t>& pids) {
    Watches watches{std::make_unique<SessionWatch>(pids.at("session")),
                    std::make_unique<SessionWatch>(SessionWatch::GroupOf{pids.at("group")})};
    // Both jobs must be seen inside their watch before anything is ended, or a later "gone" would
    // prove nothing.
    EXPECT_TRUE(watches.session->holds(pids.at("session_job")));
    EXPECT_TRUE(watches.group->holds(pids.at("group_job")));
    return watches;
}

}  // namespace

// Only children that leave this program's group are ended with it, and only
// until they have been reaped: a reaped pid may soon be another process's.
TEST(ChildRegistry, TracksChildrenOutOfThisGroupUntilTheyAreReaped) {
    struct Case {
        const char* name;
        ChildGroup group;
        bool outlives_program;
        bool tracked;
    };
    const Case cases[] = {
        {"in this program's group", ChildGroup::Inherited, false, false},
        {"leading its own group", ChildGroup::Own, false, true},
        {"leading its own session", ChildGroup::OwnSession, false, true},
        {"meant to outlive the program", ChildGroup::OwnSession, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = tarvintel_core::tracked_child_count();
        // "exit 3" gives a known status, so the reap can be checked, and the count must return to
        // its earlier value once the child is reaped, whether it was tracked or not.
        const pid_t child = start_shell("exit 3", c.group, -1, c.outlives_program);
        ASSERT_GT(child, 0);
        EXPECT_EQ(tarvintel_core::tracked_child_count(), before + (c.tracked ? 1 : 0));
        int status = 0;
        ASSERT_EQ(tarvintel_core::reap_child(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(tarvintel_core::tracked_child_count(), before);
    }
}

TEST(ChildRegistry, EndingTrackedChildrenEndsWhatTheirSessionsAndGroupsRun) {
    ASSERT_EQ(tarvintel_core::tracked_child_count(), 0u);
    Pipe output = make_pipe();
    start_session_and_group(output.write.get());
    // Closing this process's write end means the shells hold the only writers, so the read ends
    // only when they close.
    output.write.reset();
    const auto pids = read_started(output.read.get());
    ASSERT_EQ(pids.size(), 4u);
    const Watches watches = watch(pids);

    // Ends every tracked child, passing 100 ms, and the watches then expect the jobs gone as well
    // as the leaders.
    tarvintel_core::end_tracked_children(100ms);
    EXPECT_TRUE(watches.session->gone_within(kNothingLeftWithin)) << testing::PrintToString(watches.session->left());
    EXPECT_TRUE(watches.group->gone_within(kNothingLeftWithin)) << testing::PrintToString(watches.group->left());
    // Reaping the two leaders removes them from the registry, which the following check expects to
    // be empty.
    for (const char* leader : {"session", "group"}) (void)tarvintel_core::reap_child(pids.at(leader), nullptr, 0);
    EXPECT_EQ(tarvintel_core::tracked_child_count(), 0u);
}

// A process that ends through exit() without running its objects'
// destructors, as Qt's X11 plugin ends the program when its display has
// gone, still ends what its children run.
TEST(ChildRegistry, AnExitEndsWhatTrackedChildrenRun) {
    ASSERT_EQ(tarvintel_core::tracked_child_count(), 0u);
    Pipe output = make_pipe();
    Pipe go = make_pipe();
    // Flushing before fork stops buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t process = ::fork();
    ASSERT_GE(process, 0);
    // The forked child registers the at-exit ending, starts the shells, then blocks on go until
    // the parent has seen all four pids. After that it leaves through std::exit(1) while its
    // objects are still alive.
    if (process == 0) {
        output.read.reset();
        go.write.reset();
        tarvintel_core::end_tracked_children_at_exit();
        start_session_and_group(output.write.get());
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(go.read.get(), &byte, 1);
        std::exit(1);
    }
    // The parent closes its copy of output's write end so reads can see end of file, and its copy
    // of go's read end so only the child reads from go.
    output.write.reset();
    go.read.reset();
    const auto pids = read_started(output.read.get());
    ASSERT_EQ(pids.size(), 4u);
    const Watches watches = watch(pids);

    ASSERT_EQ(::write(go.write.get(), "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(process, &status, 0), process);
    // An exit status of 1 confirms the child left through its own std::exit(1) before the watches
    // check that the jobs are gone.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(watches.session->gone_within(kNothingLeftWithin)) << testing::PrintToString(watches.session->left());
    EXPECT_TRUE(watches.group->gone_within(kNothingLeftWithin)) << testing::PrintToString(watches.group->left());
}
