#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

namespace tarvintel_core {

// One line of /proc/<pid>/stat, the fields that place a process.
struct ProcEntry {
    pid_t pid = -1;
    char state = '?';  // 'Z' for a zombie waiting for its parent
    pid_t ppid = -1;
    pid_t pgid = -1;
    pid_t sid = -1;

    bool zombie() const { return state == 'Z'; }
};

// Reads the entry of one process; none when it is gone or unreadable.
std::optional<ProcEntry> read_proc_entry(pid_t pid);

// Every process of the system that could be read, in no particular order.
std::vector<ProcEntry> read_proc_table();

}  // namespace tarvintel_core
