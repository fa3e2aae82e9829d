// Preloaded (LD_PRELOAD) into a Qt program on X by bench_first_frame_launcher:
// at the program's first whole-window frame (first_frame_hook.h) prints the
// milliseconds of wall-clock time since the launcher's exec (BENCH_EXEC_AT)
// and of the process's CPU time, and ends the program once the image is on
// its way. The program itself is not changed, so the real main is what is
// timed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "first_frame_hook.h"

namespace {

double ms_of(const timespec& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6; }

}  // namespace

void on_first_frame(xcb_connection_t* c) {
    timespec now{};
    timespec cpu{};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    first_frame_hook::flush(c);
    const char* exec_at = std::getenv("BENCH_EXEC_AT");
    if (exec_at == nullptr) _exit(3);  // not started by the launcher: nothing to time from
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%.3f %.3f\n", ms_of(now) - std::strtod(exec_at, nullptr) * 1e3, ms_of(cpu));
    if (write(STDOUT_FILENO, line, static_cast<size_t>(n)) < 0) _exit(2);
    _exit(0);
}
