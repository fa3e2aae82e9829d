// Starts a program for the start-up benchmark with no shell in the timed
// span: preloads the first-frame shim, notes the wall-clock time just before
// exec in the environment the program inherits, then becomes the program.
// The shim reads that time back at the first frame.
//
//   bench_first_frame_launcher SHIM PROGRAM [ARGUMENT...]
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SHIM PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    if (setenv("LD_PRELOAD", argv[1], 1) != 0) return 2;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char exec_at[32];
    std::snprintf(exec_at, sizeof exec_at, "%lld.%09ld", static_cast<long long>(now.tv_sec), now.tv_nsec);
    if (setenv("BENCH_EXEC_AT", exec_at, 1) != 0) return 2;
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "cannot start %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
