#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

#include "process/session_end.h"
#include "process/spawn.h"

namespace tarvintel_core {

// The children that lead a process group or a session of their own, out of
// reach of a terminal's hang-up on purpose, are tracked here from their start
// until they are reaped, so that however this program ends, nothing they run
// goes on without it. A tracked child is never reaped behind the registry's
// back, so its pid, and the ids of its group and session, stay its own while
// it is tracked.

// Runs `start` (which starts one child and returns its pid, or -1 with errno
// set) and tracks the child it started, in one step that an end of every
// tracked child waits for: no child slips past that end half-started.
pid_t start_tracked_child(ChildGroup group, const std::function<pid_t()>& start);

// waitpid for a child of this program, EINTR retried. A tracked child is
// forgotten as it is reaped; a blocking wait waits for the child's end
// first, outside the registry's lock, so it holds up no one else.
pid_t reap_child(pid_t pid, int* status, int options);

// The number of children tracked now.
size_t tracked_child_count();

// Ends what every tracked child runs: each session is hung up as closing a
// terminal window does, given `grace` to end by itself, and what is left of
// it is killed; each group is killed at once, as stopping it does. The
// children are left to their owners to reap. Reaping or starting a tracked
// child waits until this has returned.
void end_tracked_children(std::chrono::milliseconds grace = kHangupGrace);

// From this call on, the end of the process through exit() (a return from
// main, or a library that gives up, as Qt's X11 plugin does when its display
// has gone) first ends every tracked child as end_tracked_children does.
// Ends that run the program's destructors have already ended them by then.
// Once per process; later calls do nothing.
void end_tracked_children_at_exit();

}  // namespace tarvintel_core
