// Cost of the process runner over a bare posix_spawn + waitpid of /bin/true.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include "runner.h"

extern char** environ;

namespace {

void BM_bare_spawn(benchmark::State& state) {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid;
        posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
        int status;
        waitpid(pid, &status, 0);
    }
}

void BM_run_with_timeout(benchmark::State& state) {
    for (auto _ : state) {
        auto r = tarvintel_core::run_with_timeout("/bin/true", {}, std::chrono::seconds(10));
        benchmark::DoNotOptimize(r);
    }
}

}  // namespace

BENCHMARK(BM_bare_spawn)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_run_with_timeout)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
