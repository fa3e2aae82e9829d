#include "process/session_end.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <set>
#include <thread>
#include <vector>

#include "process/child_registry.h"
#include "process/proc_table.h"
#include "process/spawn.h"

namespace tarvintel_core {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPollInterval = 10ms;
// A process may fork between a scan and the signal; its child is in its
// group, but only the next round sees a child that moved to a group of its own.
constexpr int kKillRounds = 5;
// A killed leader ends at once; one that does not is left to a thread.
constexpr auto kReapLimit = 1s;

std::vector<ProcEntry> session_members(pid_t sid) {
    std::vector<ProcEntry> members;
    for (const ProcEntry& entry : read_proc_table()) {
        if (entry.sid == sid && !entry.zombie()) members.push_back(entry);
    }
    return members;
}

std::set<pid_t> session_groups(pid_t leader) {
    std::set<pid_t> groups{leader};
    for (const ProcEntry& member : session_members(leader)) groups.insert(member.pgid);
    return groups;
}

// -1 when the leader did not end within kReapLimit.
int reap_soon(pid_t leader) {
    const auto deadline = Clock::now() + kReapLimit;
    for (;;) {
        int status = 0;
        const pid_t reaped = reap_child(leader, &status, WNOHANG);
        if (reaped == leader) return status;
        if (reaped < 0 && errno != EINTR) return -1;  // reaped elsewhere
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    reap_in_background(leader);
    return -1;
}

}  // namespace

int hang_up_session(pid_t leader) {
    const std::set<pid_t> groups = session_groups(leader);
    const int leader_error = ::kill(leader, SIGHUP) == 0 ? 0 : errno;
    for (pid_t group : groups) {
        ::kill(-group, SIGHUP);
        ::kill(-group, SIGCONT);
    }
    return leader_error;
}

bool session_alive(pid_t leader) { return !session_members(leader).empty(); }

void kill_session(pid_t leader) {
    for (int round = 0; round < kKillRounds; ++round) {
        const std::vector<ProcEntry> members = session_members(leader);
        if (members.empty()) return;
        for (const ProcEntry& member : members) {
            ::kill(-member.pgid, SIGKILL);
            ::kill(member.pid, SIGKILL);
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

int finish_session(pid_t leader, Clock::time_point deadline) {
    while (session_alive(leader) && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
    kill_session(leader);
    return reap_soon(leader);
}

}  // namespace tarvintel_core
