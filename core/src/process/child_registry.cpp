/*
 * Keeps one process-wide map from each tracked child's pid to its ChildGroup under a mutex that
 * starting, reaping and ending all take, so an end never races a half-started or half-reaped
 * child. A blocking reap first waits for the child's end without the lock, then locks, reaps and
 * forgets it.
 */
#include "process/child_registry.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvintel_core {
namespace {

using Clock = std::chrono::steady_clock;

struct Registry {
    std::mutex mutex;
    std::map<pid_t, ChildGroup> children;
};

// Never destroyed: the exit hook runs after static objects made later than
// it have gone.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// Blocks until the child has ended, leaving it unreaped.
void wait_for_end(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie, so its pid stays reserved until waitpid reaps it under
    // the lock.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

bool any_alive(const std::vector<pid_t>& sessions) {
    for (pid_t leader : sessions) {
        if (session_alive(leader)) return true;
    }
    return false;
}

void end_at_exit() { end_tracked_children(); }

}  // namespace

pid_t start_tracked_child(ChildGroup group, const std::function<pid_t()>& start) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const pid_t pid = start();
    // The map insert may change errno, so start's errno is restored for the caller.
    const int error = errno;
    if (pid > 0) r.children[pid] = group;
    errno = error;
    return pid;
}

pid_t reap_child(pid_t pid, int* status, int options) {
    if ((options & WNOHANG) == 0) wait_for_end(pid);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int local_status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(pid, &local_status, options)) < 0 && errno == EINTR) {
    }
    const int error = errno;
    // ECHILD means the child is already gone, so its entry is dropped too; a WNOHANG call that
    // returns 0 keeps it.
    if (reaped == pid || (reaped < 0 && error == ECHILD)) r.children.erase(pid);
    if (status != nullptr) *status = local_status;
    errno = error;
    return reaped;
}

size_t tracked_child_count() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.children.size();
}

void end_tracked_children(std::chrono::milliseconds grace) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<pid_t> sessions;
    for (const auto& [leader, group] : r.children) {
        if (group == ChildGroup::OwnSession) {
            (void)hang_up_session(leader);
            sessions.push_back(leader);
        } else {
            ::kill(-leader, SIGKILL);
        }
    }
    const auto deadline = Clock::now() + grace;
    while (any_alive(sessions) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (pid_t leader : sessions) kill_session(leader);
}

void end_tracked_children_at_exit() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(end_at_exit); });
}

}  // namespace tarvintel_core
