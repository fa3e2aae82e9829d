/*
 * Saves the signal dispositions and the thread mask that HostileSignals changes, and restores them
 * at the end of the scope. Also reads whether a pid still runs from its /proc stat line.
 */
#include "signal_state.h"

#include <fstream>

namespace tarvintel_test {

HostileSignals::HostileSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_pipe_);
    ::sigaction(SIGINT, &ignore, &old_interrupt_);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask_);
}

// Undone in the reverse order of the constructor: the mask first, then SIGINT, then SIGPIPE.
HostileSignals::~HostileSignals() {
    ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    ::sigaction(SIGINT, &old_interrupt_, nullptr);
    ::sigaction(SIGPIPE, &old_pipe_, nullptr);
}

bool process_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    if (!std::getline(stat, fields)) return false;
    // pid (name) state ...: the name may hold blanks and brackets.
    const size_t name_end = fields.rfind(')');
    // The state letter sits two characters after the last ')', so "12 (a) b) S ..." gives 'S'. A
    // missing or short line counts as not running.
    return name_end != std::string::npos && name_end + 2 < fields.size() && fields[name_end + 2] != 'Z';
}

}  // namespace tarvintel_test
