// adb_shell "echo hi" against the emulated device: through the core's runner
// and through the bare adb binary (posix_spawn, read the output, waitpid) in
// the same run. Prints both medians; the core may cost at most 5 % more.
// Run by hand: ./build/bench/bench_adb_emulator
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "adb/op.h"
#include "adb/runner.h"
#include "adb_emulator_fixture.h"

// posix_spawn is handed the environment explicitly; passing this process's own gives the bare adb
// the same variables as the benchmark.
extern char** environ;

namespace {

constexpr int kRuns = 200;

struct Setup {
    tarvintel_test::AdbEmulatorFixture adb;
    // The device is started in its member initializer, which runs after adb is built because adb
    // is declared first; swapping the two members would use an unbuilt fixture.
    tarvintel_test::EmulatedDevice& device = adb.start_device();
};

Setup& setup() {
    // Built on the first call and kept until exit, so the emulator starts once for every benchmark
    // and for print_medians.
    static auto instance = std::make_unique<Setup>();
    return *instance;
}

void core_shell() {
    auto run = tarvintel_core::adb_shell(setup().adb.adb_path(), setup().device.serial(), "echo hi");
    // A wrong answer is only reported, so one bad run does not stop the timing.
    if (!run.ok() || run->out != "hi\n") std::fprintf(stderr, "core run failed\n");
}

void bare_shell() {
    std::vector<std::string> args = {setup().adb.adb_path(), "-s", setup().device.serial(), "shell", "echo hi"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child needs only the write end; the parent closes its own write end below, so read sees
    // end of file once adb exits instead of blocking.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[256];
    // The output is read and dropped, so the bare path pays for reading it as the core does.
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status;
    ::waitpid(pid, &status, 0);
}

void BM_adb_shell_core(benchmark::State& state) {
    for (auto _ : state) core_shell();
}

void BM_adb_shell_bare(benchmark::State& state) {
    for (auto _ : state) bare_shell();
}

double median(std::vector<double> values) {
    // nth_element puts just the middle element in place; with 200 runs that is index 100.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

template <class F>
double time_ms(F run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Alternating runs, so load on the machine falls on both ways alike.
void print_medians() {
    std::vector<double> core, bare;
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(time_ms(bare_shell));
        core.push_back(time_ms(core_shell));
    }
    const double b = median(bare), c = median(core);
    // Worked example: bare 20.0 ms and core 20.8 ms give (20.8 − 20.0) / 20.0 × 100 = +4.0 %,
    // within the target.
    const double overhead = (c - b) / b * 100.0;
    std::printf(
        "adb shell \"echo hi\", median of %d: bare adb %.2f ms, run_adb %.2f ms, overhead %+.1f %% (target <= 5 %%) "
        "%s\n",
        kRuns, b, c, overhead, overhead <= 5.0 ? "OK" : "OVER TARGET");
}

}  // namespace

BENCHMARK(BM_adb_shell_bare)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_adb_shell_core)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Starting the device here keeps its start-up out of every timed iteration.
    setup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The hand-timed medians run after the library's benchmarks, on the same started device.
    print_medians();
    return 0;
}
