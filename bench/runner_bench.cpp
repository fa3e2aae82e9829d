// Cost of the process runner over a bare posix_spawn + waitpid of /bin/true.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "process/runner.h"

extern char** environ;

namespace {

void bare_spawn() {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    pid_t pid;
    posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
    int status;
    waitpid(pid, &status, 0);
}

void runner_spawn() {
    auto r = tarvintel_core::run_with_timeout("/bin/true", {}, std::chrono::seconds(10));
    benchmark::DoNotOptimize(r);
}

void BM_bare_spawn(benchmark::State& state) {
    for (auto _ : state) bare_spawn();
}

void BM_run_with_timeout(benchmark::State& state) {
    for (auto _ : state) runner_spawn();
}

template <class F>
double median_us(F run, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[count / 2];
}

// Interleaved medians of both ways, so machine load affects them alike.
void print_overhead() {
    std::vector<double> bare, runner;
    for (int round = 0; round < 10; ++round) {
        bare.push_back(median_us(bare_spawn, 50));
        runner.push_back(median_us(runner_spawn, 50));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(runner.begin(), runner.end());
    const double b = bare[bare.size() / 2], r = runner[runner.size() / 2];
    std::printf(
        "median /bin/true: bare posix_spawn+waitpid %.0f us, run_with_timeout %.0f us, overhead %.0f us (target < 1000 "
        "us)\n",
        b, r, r - b);
}

}  // namespace

BENCHMARK(BM_bare_spawn)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_run_with_timeout)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_overhead();
    return 0;
}
