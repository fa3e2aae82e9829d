// Cost of the process runner over a bare posix_spawn + waitpid of /bin/true.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "process/runner.h"

// The bare spawn passes the parent's environment so that the child starts like one the runner
// would start.
extern char** environ;

namespace {

// The smallest spawn: no file actions and no attributes, and the exit status is collected but not
// examined.
void bare_spawn() {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    pid_t pid;
    posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
    int status;
    waitpid(pid, &status, 0);
}

// The 10 s timeout is far longer than /bin/true takes, so it never ends a run.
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

// Times count calls on the steady clock. nth_element puts the element at index count / 2 into its
// sorted place without fully sorting the rest; for count = 30 that is index 15, the upper of the
// two middle values.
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

// The vector is taken by value, so sorting it leaves the caller's vector in its original order; 21
// values give index 10, the true middle.
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Pairs of short medians, the order inside a pair alternating, so that the
// machine's load falls on both ways alike; the overhead is the median of the
// pairs' differences, not the difference of two medians taken apart.
void print_overhead() {
    // An odd number of pairs gives a median that is a single pair's difference.
    constexpr int kPairs = 21;
    std::vector<double> bare, runner, differences;
    for (int pair = 0; pair < kPairs; ++pair) {
        double b = 0;
        double r = 0;
        // Even pairs time the bare spawn first and odd pairs time the runner first, so each order
        // gets 10 or 11 of the 21 pairs.
        if (pair % 2 == 0) {
            b = median_us(bare_spawn, 30);
            r = median_us(runner_spawn, 30);
        } else {
            r = median_us(runner_spawn, 30);
            b = median_us(bare_spawn, 30);
        }
        bare.push_back(b);
        runner.push_back(r);
        differences.push_back(r - b);
    }
    const double overhead = median_of(differences);
    std::printf(
        "/bin/true, medians of %d alternating pairs: bare posix_spawn+waitpid %.0f us, run_with_timeout %.0f us;\n"
        "overhead, the median of the paired differences, %.0f us (target < 1000 us): %s\n",
        kPairs, median_of(bare), median_of(runner), overhead, overhead < 1000 ? "meets target" : "below target");
}

}  // namespace

// Nine repetitions, of which only the aggregates such as mean and median are reported.
BENCHMARK(BM_bare_spawn)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_run_with_timeout)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the library's benchmarks, with its own timing loop, so it does not depend on the
    // library's statistics.
    print_overhead();
    return 0;
}
