#pragma once

#include <sys/types.h>

#include <chrono>

namespace tarvintel_core {

// How long a hung-up session has to end by itself before what is left of it
// is killed.
inline constexpr std::chrono::milliseconds kHangupGrace{500};

// Ending a session as closing a terminal window does. `leader` is a child of
// this program that leads a session of its own (ChildGroup::OwnSession) and
// has not been reaped: until it is, its pid cannot be taken by another
// process, and so neither can the id of its session or of any group in it.

// Sends SIGHUP, then SIGCONT so that a stopped job sees it, to the leader
// and to every process group of its session. Returns 0, or the errno of
// signalling the leader.
int hang_up_session(pid_t leader);

// Whether any process of the session other than a zombie is left.
bool session_alive(pid_t leader);

// Kills what is left of the session at once: each of its groups and each of
// its processes, again for a few rounds while something forks.
void kill_session(pid_t leader);

// Waits until nothing of the session is left or `deadline` has passed,
// kills what is left (each of its groups and each of its processes), then
// reaps the leader. Returns the leader's wait status, or -1 when it could
// not be reaped soon (it is then reaped in the background).
int finish_session(pid_t leader, std::chrono::steady_clock::time_point deadline);

}  // namespace tarvintel_core
