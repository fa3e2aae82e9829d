// Cost of the first builtin_library() call in a fresh process against merely
// inflating the library's gzip JSON document, the memory that first call
// adds, and completion speed.
//
// The first-call figures come from fresh copies of this program pinned to
// CPUs 0 and 1 (as under `taskset -c 0,1`), since only a fresh process pays
// for loading the library.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/gzip.h"
#include "completion/embedded.h"
#include "completion/library.h"

#ifndef TARVINTEL_COMPLETION_JSON_GZ
#error "TARVINTEL_COMPLETION_JSON_GZ must name the generated completion.json.gz"
#endif

namespace {

constexpr int kFreshProcesses = 7;
constexpr double kTargetRatio = 3.0;
constexpr double kMemoryLimit = 4.0;
constexpr const char* kFirstCallFlag = "--first-call";

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Peak resident memory of this process image so far, in bytes. Unlike
// getrusage's figure it starts afresh with exec, so a child does not inherit
// its parent's peak.
long long peak_rss_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long long kib = 0;
        if (std::sscanf(line.c_str(), "VmHWM: %lld kB", &kib) == 1) return kib * 1024;
    }
    return 0;
}

// The gzip JSON document the library is generated from: the reference is
// inflating it, whatever form the program embeds.
std::string json_document_gz() {
    std::ifstream in(TARVINTEL_COMPLETION_JSON_GZ, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", TARVINTEL_COMPLETION_JSON_GZ);
        std::exit(1);
    }
    return bytes;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct FirstCall {
    double first_seconds = 0;
    double first_complete_seconds = 0;  // "adb sh" right after, which copies out the adb node
    double inflate_seconds = 0;
    long long peak_growth_bytes = 0;
    long long text_bytes = 0;
};

// In a fresh process: the first call, then the median of nine bare inflates
// (the faster, warm reference).
FirstCall measure_first_call() {
    FirstCall figures;
    const long long before = peak_rss_bytes();
    const auto start = Clock::now();
    auto library = tarvintel_core::specs::builtin_library();
    figures.first_seconds = seconds_since(start);
    figures.peak_growth_bytes = peak_rss_bytes() - before;
    if (!library) {
        std::fprintf(stderr, "builtin_library failed: %s\n", library.error().fmt().c_str());
        std::exit(1);
    }
    const auto complete_start = Clock::now();
    benchmark::DoNotOptimize(tarvintel_core::specs::complete(**library, "adb sh"));
    figures.first_complete_seconds = seconds_since(complete_start);
    const std::string compressed = json_document_gz();
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        const auto inflate_start = Clock::now();
        auto text = tarvintel_core::gunzip(compressed);
        runs.push_back(seconds_since(inflate_start));
        figures.text_bytes = text ? static_cast<long long>(text->size()) : 0;
    }
    figures.inflate_seconds = median(runs);
    return figures;
}

int print_first_call() {
    const FirstCall f = measure_first_call();
    std::printf("%.9f %.9f %.9f %lld %lld\n", f.first_seconds, f.first_complete_seconds, f.inflate_seconds,
                f.peak_growth_bytes, f.text_bytes);
    return 0;
}

// Runs this program with kFirstCallFlag on CPUs 0 and 1 and reads its figures.
bool run_fresh_process(FirstCall& figures) {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(0, &cpus);
        CPU_SET(1, &cpus);
        if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(126);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "bench_completion", kFirstCallFlag, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    return std::sscanf(line.c_str(), "%lf %lf %lf %lld %lld", &figures.first_seconds, &figures.first_complete_seconds,
                       &figures.inflate_seconds, &figures.peak_growth_bytes, &figures.text_bytes) == 5;
}

int report_fresh_processes() {
    std::vector<double> ratios;
    std::vector<double> memory;
    for (int i = 0; i < kFreshProcesses; ++i) {
        FirstCall f;
        if (!run_fresh_process(f)) {
            std::fprintf(stderr, "fresh process %d failed\n", i + 1);
            return 1;
        }
        ratios.push_back(f.first_seconds / f.inflate_seconds);
        memory.push_back(static_cast<double>(f.peak_growth_bytes) / static_cast<double>(f.text_bytes));
        std::printf(
            "fresh process %d on CPUs 0,1: first builtin_library %.2f ms, bare inflate %.1f ms, ratio %.2f; "
            "then complete(\"adb sh\") %.3f ms; "
            "peak memory growth %.1f MB for %.1f MB of JSON text, ratio %.2f\n",
            i + 1, f.first_seconds * 1e3, f.inflate_seconds * 1e3, ratios.back(), f.first_complete_seconds * 1e3,
            static_cast<double>(f.peak_growth_bytes) / 1e6, static_cast<double>(f.text_bytes) / 1e6, memory.back());
    }
    const double ratio = median(ratios);
    const double memory_ratio = median(memory);
    std::printf(
        "first builtin_library / bare inflate of the gzip JSON, median of %d fresh processes on CPUs 0,1: "
        "%.2f (target <= %.0f): %s\n",
        kFreshProcesses, ratio, kTargetRatio, ratio <= kTargetRatio ? "meets target" : "below target");
    std::printf("peak memory growth / JSON text, median: %.2f (target < %.0f): %s\n", memory_ratio, kMemoryLimit,
                memory_ratio < kMemoryLimit ? "meets target" : "below target");
    return 0;
}

const tarvintel_core::specs::SpecLibrary& library() { return *tarvintel_core::specs::builtin_library().value(); }

void BM_inflate_json_document(benchmark::State& state) {
    const std::string compressed = json_document_gz();
    for (auto _ : state) {
        auto text = tarvintel_core::gunzip(compressed);
        benchmark::DoNotOptimize(text);
    }
}

void BM_load_embedded_library(benchmark::State& state) {
    for (auto _ : state) {
        auto built = tarvintel_core::specs::load_embedded_library();
        benchmark::DoNotOptimize(built);
    }
}

// The whole cost of a library whose every node gets asked for, against the
// index alone above.
void BM_load_embedded_library_and_every_node(benchmark::State& state) {
    for (auto _ : state) {
        auto built = tarvintel_core::specs::load_embedded_library();
        for (const auto& command : built->commands()) benchmark::DoNotOptimize(built->find(command.name));
        benchmark::DoNotOptimize(built);
    }
}

void BM_complete(benchmark::State& state, const char* line) {
    const auto& lib = library();
    for (auto _ : state) {
        auto offers = tarvintel_core::specs::complete(lib, line);
        benchmark::DoNotOptimize(offers);
    }
}

}  // namespace

BENCHMARK(BM_inflate_json_document)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_load_embedded_library)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_load_embedded_library_and_every_node)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_complete, three_words, "adb shell -")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, three_words_deep, "git remote add")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, first_word, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, empty_line, "")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kFirstCallFlag) == 0) return print_first_call();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return report_fresh_processes();
}
