/*
 * Finds a test's shell processes in the process table. A session id and a set of process-group ids
 * are captured at construction or through add_group_of. Each query then rescans /proc and matches
 * live entries against them. holds, left and gone_within all go through left_pids, and the
 * destructor sends SIGKILL to whatever still matches. job_pid_in reads a pid out of shell output
 * so that its group can be added.
 */
#include "session_watch.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <thread>

#include "process/proc_table.h"

namespace tarvintel_test {
namespace {

using tarvintel_core::ProcEntry;

// Gives an empty name when the process is gone or its comm file cannot be read.
std::string name_of(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

SessionWatch::SessionWatch(pid_t shell) {
    // When the shell's entry cannot be read, sid_ stays empty and only groups are matched.
    if (auto entry = tarvintel_core::read_proc_entry(shell)) sid_ = entry->sid;
    add_group_of(shell);
}

SessionWatch::SessionWatch(GroupOf group) { add_group_of(group.leader); }

void SessionWatch::add_group_of(pid_t job) {
    if (auto entry = tarvintel_core::read_proc_entry(job)) groups_.insert(entry->pgid);
}

bool SessionWatch::holds(pid_t pid) const {
    for (pid_t left : left_pids()) {
        if (left == pid) return true;
    }
    return false;
}

std::vector<pid_t> SessionWatch::left_pids() const {
    std::vector<pid_t> pids;
    for (const ProcEntry& entry : tarvintel_core::read_proc_table()) {
        // Zombies and this test process are skipped here, so they never count as left.
        if (entry.zombie() || entry.pid == ::getpid()) continue;
        if ((sid_ && entry.sid == *sid_) || groups_.count(entry.pgid) != 0) pids.push_back(entry.pid);
    }
    return pids;
}

std::vector<std::string> SessionWatch::left() const {
    std::vector<std::string> texts;
    for (pid_t pid : left_pids()) texts.push_back(std::to_string(pid) + "(" + name_of(pid) + ")");
    return texts;
}

bool SessionWatch::gone_within(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Rescans every 10 ms. The deadline is checked only after a scan that found processes, so at
    // least one scan always happens.
    while (!left_pids().empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

SessionWatch::~SessionWatch() {
    const pid_t own_sid = ::getsid(0);
    const pid_t own_group = ::getpgrp();
    for (const ProcEntry& entry : tarvintel_core::read_proc_table()) {
        if (entry.zombie() || entry.pid == ::getpid() || entry.pgid == own_group) continue;
        // The session is left out when it is this test's own, and entries in this test's group are
        // skipped above, so the kill never reaches the test itself.
        const bool in_session = sid_ && *sid_ != own_sid && entry.sid == *sid_;
        if (in_session || groups_.count(entry.pgid) != 0) ::kill(entry.pid, SIGKILL);
    }
}

std::optional<pid_t> job_pid_in(const std::string& text) {
    // Every occurrence is tried. "job=12\njob=34\n" gives 12, while "job=12" with no line end yet
    // gives nullopt, since more digits may still arrive.
    for (size_t at = text.find("job="); at != std::string::npos; at = text.find("job=", at + 1)) {
        const size_t digits = at + 4;
        size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // Only a number whose line has ended is complete.
        if (end == digits || end == text.size() || (text[end] != '\r' && text[end] != '\n')) continue;
        return static_cast<pid_t>(std::stol(text.substr(digits, end - digits)));
    }
    return std::nullopt;
}

}  // namespace tarvintel_test
